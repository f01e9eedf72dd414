#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The maker's shared dark visual language: palette, typefaces, text and drawing helpers. */
namespace vandrell::ui
{
/** The palette. Views derive shades from these with withAlpha, brighter and darker at the
    point of use and never write literal colours for these roles. */
namespace colour
{
/** Window and page background. */
inline const juce::Colour bg { 0xff07090c };
/** Sidebar fill. */
inline const juce::Colour sidebar { 0xff0b0d11 };
/** Card surface, popup menu and alert window background. */
inline const juce::Colour card { 0xff111419 };
/** Raised or highlighted surface, tooltip background, highlighted menu item. */
inline const juce::Colour cardHi { 0xff161a21 };
/** Inset field background (text inputs). */
inline const juce::Colour well { 0xff0c0f13 };
/** Hairlines, card borders, separators, idle field outline. */
inline const juce::Colour line { 0xff1d2229 };
/** Stronger borders, scrollbar thumb, slider rail, inactive dots. */
inline const juce::Colour lineHi { 0xff2b313a };
/** Primary text. */
inline const juce::Colour text { 0xfff5f6f8 };
/** Secondary text, menu and tooltip text. */
inline const juce::Colour text2 { 0xffc3c8cf };
/** Tertiary text: subtitles, captions. */
inline const juce::Colour text3 { 0xff8d949e };
/** Faint and disabled text. */
inline const juce::Colour text4 { 0xff5d646e };
/** Accent: focus ring, caret, selection, slider track, primary actions. */
inline const juce::Colour copper { 0xfff28c38 };
/** Light accent (accent text and highlights). */
inline const juce::Colour copperLight { 0xffffb27a };
/** Deep accent (dark end of accent gradients). */
inline const juce::Colour copperDeep { 0xffa14a0c };
/** Success: confirmations, installed, up to date, idle status. */
inline const juce::Colour green { 0xff4cc38f };
/** Errors and destructive actions. */
inline const juce::Colour red { 0xffe8605a };
/** Warnings: offline banner, staff-only marks, a non-standard folder. */
inline const juce::Colour amber { 0xffe6b54a };
/** Text and icons drawn on copper fills. */
inline const juce::Colour onCopper { 0xff1a0c02 };
} // namespace colour

/** The embedded typefaces, by slot. */
enum class TypefaceSlot
{
    interMedium = 0,
    interSemiBold = 1,
    interBold = 2,
    barlowMedium = 3,
    barlowSemiBold = 4
};

/** Keeps the framework's search for system fonts to folder. On Linux the framework reads
    every system font folder the first time any typeface is made, embedded ones included, and
    the toolkit draws only its own typefaces; so a program that draws only with the toolkit
    calls this before the first typeface is made. A JUCE_FONT_PATH set by the user wins, and
    on other systems this does nothing. */
void limitSystemFontSearch (const juce::File& folder);

/** One of the five embedded typefaces; the set is created on first use and kept until exit. */
juce::Typeface::Ptr typeface (TypefaceSlot slot);

/** Inter at the given height in pixels: weight below 600 is Medium, 600 to 699 SemiBold,
    700 and above Bold. */
juce::Font font (float size, int weight);

/** Barlow Semi Condensed with a little extra tracking, for small upper-case labels (use with
    upper): weight below 600 is Medium, otherwise SemiBold. */
juce::Font labelFont (float size, int weight);

/** An upper-cased copy that does not depend on the C locale; covers Latin-1, Latin
    Extended-A (Polish included) and Cyrillic, and leaves everything else as it is. */
juce::String upper (const juce::String& text);

/** The separator between the items of a status line: two spaces, a middle dot, two spaces. */
juce::String dotSeparator();

/** The rectangle that controls and cards draw their one-pixel outlines on: moved in by half
    a pixel, one pixel smaller, never of negative size. */
juce::Rectangle<float> halfPixelInset (juce::Rectangle<float> r);

/** Width of the glyph bounding box of one line of text, whitespace included. */
float glyphWidth (const juce::Font& font, const juce::String& text);

/** Height in whole pixels that drawWrapped needs for the text at that width; 0 for empty
    text or a width of 0 or less. */
float textHeight (const juce::String& text, const juce::Font& font, float width);

/** Word-wrapped text, top-left aligned in area, with two extra pixels between lines. */
void drawWrapped (juce::Graphics& g,
                  const juce::String& text,
                  const juce::Font& font,
                  juce::Colour colour,
                  juce::Rectangle<float> area);

/** A card surface: a vertical gradient, a hairline border and a faint top highlight. */
void drawCard (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted);

/** A soft radial glow of the given radius around centre. */
void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha);

/** Draws image fitted into area (the whole image, centred) or covering it (filled, the
    overflow clipped). Images far larger than their place on screen are shrunk first, so
    big artwork draws smoothly. Draws nothing for an invalid image or an empty area. */
void drawImageFit (juce::Graphics& g,
                   const juce::Image& image,
                   juce::Rectangle<float> area,
                   bool cover,
                   float opacity);

/** Width of the pill that drawPill draws for text. */
float pillWidth (const juce::String& text);

/** A rounded status pill with an upper-case label, filled or tinted with colour. */
void drawPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour, bool filled);

/** The maker's wordmark (1781 x 369). */
juce::Image logo();

/** The manager's application icon, 128 x 128: twice the largest size it is drawn at. */
juce::Image appIcon();
} // namespace vandrell::ui
