// The product picture path: the header's size and the decoding of PNG, JPEG and GIF bytes
// as they come from the network or the disk cache, and the decoded copies kept beside them.
#include "FuzzInput.h"
#include "hub/Picture.h"

using namespace vandrell::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto claimed = hub::picture::dimensions (data, size);
    VANDRELL_FUZZ_CHECK (! claimed || (claimed->x > 0 && claimed->y > 0));

    const auto image = hub::picture::decode (data, size, 1120, 600);
    if (image.isValid())
    {
        VANDRELL_FUZZ_CHECK (claimed.has_value());
        VANDRELL_FUZZ_CHECK (image.getWidth() <= 1120 && image.getHeight() <= 600);
        VANDRELL_FUZZ_CHECK (image.getFormat() == juce::Image::ARGB || image.getFormat() == juce::Image::RGB);
    }

    if (const auto copy = hub::picture::readDecoded (data, size))
    {
        VANDRELL_FUZZ_CHECK (copy->image.getWidth() <= copy->original.x && copy->image.getHeight() <= copy->original.y);
        const auto again = hub::picture::storeDecoded (*copy);
        VANDRELL_FUZZ_CHECK (again.getSize() == size);
    }
    return 0;
}
