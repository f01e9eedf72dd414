#include "app/HubApplication.h"
#include "platform/Platform.h"
#include "platform/Security.h"
#include "toolkit/Theme.h"

#include <cstring>
#include <string>
#include <vector>

#if defined(__GLIBC__)
 #include <malloc.h>
#endif

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new HubApplication();
}

// The framework's own start decodes every argument with text functions that overrun their
// buffers on ill-formed UTF-8, and anybody can start the program with any bytes; hand it
// well-formed copies instead.
int main (int argc, char* argv[])
{
    std::vector<std::string> arguments;
    arguments.reserve ((size_t) juce::jmax (0, argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back (hub::security::textFromBytes (argv[i], strlen (argv[i])).toStdString());

    std::vector<const char*> pointers;
    for (const auto& argument : arguments)
        pointers.push_back (argument.c_str());
    pointers.push_back (nullptr);

#if defined(__GLIBC__)
    // Each thread that allocates would get a heap of its own, each keeping what it freed; a
    // handful of workers share one instead.
    mallopt (M_ARENA_MAX, 2);
    // Fixed limits: left to itself, the allocator raises both after the first large block
    // it frees (a repaint's pixels), and then keeps megabytes of free heap top resident.
    mallopt (M_MMAP_THRESHOLD, 256 * 1024);
    mallopt (M_TRIM_THRESHOLD, 512 * 1024);
#endif

    // Every text is drawn in the embedded typefaces; an empty folder of our own spares the
    // start a read of every font on the system.
    vandrell::ui::limitSystemFontSearch (hub::platform::cacheFolder().getChildFile ("Fonts"));

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, pointers.data());
}
