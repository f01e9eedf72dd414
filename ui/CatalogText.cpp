#include "ui/CatalogText.h"

namespace hub::ui
{
namespace
{
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

bool isBreak (juce::juce_wchar c)
{
    return c == ' ' || c == '\n';
}

/** Appends word, cut where its glyphs pass maxWidth. */
void appendBroken (juce::String& out, const juce::String& word, const juce::Font& font, float maxWidth)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (word, glyphs, offsets);

    // Glyph positions follow the characters one to one for the text we pass here (no
    // control characters); if a font ever merged some, keep the word whole.
    if (offsets.size() != word.length() + 1 || offsets.getLast() <= maxWidth)
    {
        out << word;
        return;
    }

    auto pieceStart = 0;
    for (int i = 1; i <= word.length(); ++i)
    {
        if (i < word.length() && offsets[i + 1] - offsets[pieceStart] <= maxWidth)
            continue;
        if (pieceStart > 0)
            out << ' ';
        out << word.substring (pieceStart, i);
        pieceStart = i;
    }
}
} // namespace

juce::String plainText (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\r')
        {
            if (*p == '\n')
                ++p;
            out << '\n';
        }
        else if (c == '\n' || c == 0x2028 || c == 0x2029)
            out << '\n';
        else if (c == '\t')
            out << "    ";
        else if (! isControl (c))
            out << juce::String::charToString (c);
    }
    return out;
}

juce::String oneLine (const juce::String& text)
{
    juce::String out;
    auto pendingSpace = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isControl (c) || juce::CharacterFunctions::isWhitespace (c))
        {
            pendingSpace = out.isNotEmpty();
            continue;
        }
        if (pendingSpace)
            out << ' ';
        pendingSpace = false;
        out << juce::String::charToString (c);
    }
    return out;
}

juce::String breakLongWords (const juce::String& text, const juce::Font& font, float maxWidth)
{
    juce::String out;
    juce::String word;

    const auto flush = [&]
    {
        if (word.isNotEmpty())
            appendBroken (out, word, font, maxWidth);
        word.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (isBreak (c))
        {
            flush();
            out << juce::String::charToString (c);
        }
        else
            word << juce::String::charToString (c);
    }
    flush();
    return out;
}
} // namespace hub::ui
