#include "platform/OneLineLogger.h"

#include "platform/Security.h"

namespace hub::platform
{
OneLineLogger::OneLineLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes)
    : juce::FileLogger (file, oneLine (welcomeMessage), maxInitialFileSizeBytes)
{
}

void OneLineLogger::logMessage (const juce::String& message)
{
    juce::FileLogger::logMessage (oneLine (message));
}

juce::String OneLineLogger::oneLine (const juce::String& text)
{
    juce::String line;
    line.preallocateBytes (text.getNumBytesAsUTF8());

    // Well-formed first: the framework's own iteration misreads ill-formed bytes.
    const auto safe = security::wellFormed (text);

    for (auto p = safe.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '\n')
            line << "\\n";
        else if (c == '\r')
            line << "\\r";
        else if (c == '\t')
            line << "\\t";
        else if (c < 32 || c == 127 || (c >= 0x80 && c < 0xa0))
            line << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else if (c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            line << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            line += c;
    }

    return line;
}
} // namespace hub::platform
