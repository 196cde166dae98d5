// Text that the SDL host writes over the picture in the window: a hint, the pause sign and the
// table of keys. It is drawn after the frame, in the window's own pixels, so it never enters the
// frame, and no PNG, GIF, trace or screenshot holds it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <utility>
#include <vector>

namespace hosts {

// What the overlay may show; each part is drawn only when asked for.
struct OverlayText {
    std::string hint;                                       // one line along the bottom
    std::string pausedSign;                                 // a word in the top right corner
    std::vector<std::pair<std::string, std::string>> keys;  // rows of the keys table: input, effect
};

// Which parts to draw this time.
struct OverlayShown {
    bool hint = false;
    bool paused = false;
    bool keys = false;
    bool any() const { return hint || paused || keys; }
};

// Writes the overlay's text with SDL2_ttf, in a TrueType font given as bytes. Rendered text is kept
// as textures of one renderer until the picture's size changes or release() is called.
class OverlayPainter {
public:
    OverlayPainter() = default;
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;
    ~OverlayPainter();

    void setText(OverlayText text) { content = std::move(text); }
    const OverlayText& text() const { return content; }
    // The font's bytes, kept for as long as the painter lives; empty bytes draw nothing.
    void setFont(std::string bytes);
    bool hasFont() const { return !fontBytes.empty(); }
    // Gives back the textures, which belong to the renderer they were drawn with: called before
    // that renderer goes.
    void release();
    // Draws `shown` over `picture`, the screen's place in the renderer's output, in output pixels;
    // the renderer draws in those pixels (no logical size) while this runs.
    void draw(SDL_Renderer* renderer, const SDL_Rect& picture, const OverlayShown& shown);

private:
    struct Label {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    // Fonts at the sizes that fit `picture`, and labels made anew, when its size changed.
    bool fitTo(const SDL_Rect& picture);
    TTF_Font* openFont(int pixels);
    Label makeLabel(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, SDL_Color colour);
    void drawLabel(SDL_Renderer* renderer, const Label& label, int x, int y);
    void dropLabels();
    void closeFonts();

    OverlayText content;
    std::string fontBytes;
    bool ttfStarted = false;
    int fittedWidth = 0;  // the picture size the fonts and labels were made for; 0 for none
    int fittedHeight = 0;
    TTF_Font* smallFont = nullptr;  // the hint and the pause sign
    TTF_Font* tableFont = nullptr;  // the keys table, sized so that the table fits the picture
    Label hintLabel;
    Label pausedLabel;
    std::vector<std::pair<Label, Label>> keyLabels;
};

}  // namespace hosts
