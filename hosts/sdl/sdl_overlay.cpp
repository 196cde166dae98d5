// The SDL host's overlay: the hint, the pause sign and the keys table written with SDL2_ttf.
#include "hosts/sdl/sdl_overlay.h"

#include <algorithm>

namespace hosts {

namespace {

// Text heights in output pixels, as fractions of the picture's height, and the smallest that stays
// legible: the hint and the sign are small, the table as large as fits.
constexpr int SMALL_TEXT_DIVISOR = 34;
constexpr int TABLE_TEXT_DIVISOR = 26;
constexpr int SMALLEST_TEXT = 8;
// The share of the picture the keys panel may cover at most, in each direction.
constexpr double TABLE_SHARE = 0.94;

constexpr SDL_Color HINT_GREY{0x80, 0x80, 0x80, SDL_ALPHA_OPAQUE};
constexpr SDL_Color TABLE_INPUT{0xFF, 0xFF, 0xFF, SDL_ALPHA_OPAQUE};
constexpr SDL_Color TABLE_EFFECT{0xD8, 0xD8, 0xD8, SDL_ALPHA_OPAQUE};
constexpr Uint8 PANEL_ALPHA = 215;  // of the black behind the table

int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    return TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 ? width : 0;
}

}  // namespace

OverlayPainter::~OverlayPainter() {
    release();
    if (ttfStarted) TTF_Quit();
}

void OverlayPainter::setFont(std::string bytes) {
    release();
    fontBytes = std::move(bytes);
}

void OverlayPainter::release() {
    dropLabels();
    closeFonts();
    fittedWidth = 0;
    fittedHeight = 0;
}

void OverlayPainter::dropLabels() {
    for (Label* label : {&hintLabel, &pausedLabel}) {
        if (label->texture != nullptr) SDL_DestroyTexture(label->texture);
        *label = Label{};
    }
    for (auto& [input, effect] : keyLabels) {
        if (input.texture != nullptr) SDL_DestroyTexture(input.texture);
        if (effect.texture != nullptr) SDL_DestroyTexture(effect.texture);
    }
    keyLabels.clear();
}

void OverlayPainter::closeFonts() {
    if (smallFont != nullptr) TTF_CloseFont(smallFont);
    if (tableFont != nullptr) TTF_CloseFont(tableFont);
    smallFont = nullptr;
    tableFont = nullptr;
}

TTF_Font* OverlayPainter::openFont(int pixels) {
    // SDL2_ttf's sizes are points at 72 dots per inch: one point is one pixel. The font reads its
    // bytes lazily, so they stay in fontBytes for as long as it is open.
    SDL_RWops* bytes = SDL_RWFromConstMem(fontBytes.data(), static_cast<int>(fontBytes.size()));
    return bytes != nullptr ? TTF_OpenFontRW(bytes, 1, pixels) : nullptr;
}

bool OverlayPainter::fitTo(const SDL_Rect& picture) {
    if (picture.w == fittedWidth && picture.h == fittedHeight && smallFont != nullptr) return true;
    release();
    if (fontBytes.empty() || picture.w <= 0 || picture.h <= 0) return false;
    if (!ttfStarted) {
        if (TTF_Init() != 0) return false;
        ttfStarted = true;
    }
    smallFont = openFont(std::max(SMALLEST_TEXT, picture.h / SMALL_TEXT_DIVISOR));
    const int tableTrial = std::max(SMALLEST_TEXT, picture.h / TABLE_TEXT_DIVISOR);
    tableFont = openFont(tableTrial);
    if (smallFont == nullptr || tableFont == nullptr) {
        closeFonts();
        return false;
    }
    // The table's size at the trial size, its padding and column gap one text height each; the
    // text shrinks in proportion until the panel fits the picture.
    int inputWidth = 0;
    int effectWidth = 0;
    for (const auto& [input, effect] : content.keys) {
        inputWidth = std::max(inputWidth, textWidth(tableFont, input));
        effectWidth = std::max(effectWidth, textWidth(tableFont, effect));
    }
    const double panelWidth = inputWidth + effectWidth + 3.0 * tableTrial;
    const double panelHeight =
        static_cast<double>(content.keys.size()) * TTF_FontLineSkip(tableFont) + 2.0 * tableTrial;
    const double shrink = std::min({1.0, TABLE_SHARE * picture.w / panelWidth, TABLE_SHARE * picture.h / panelHeight});
    const int tableSize = std::max(SMALLEST_TEXT, static_cast<int>(tableTrial * shrink));
    if (tableSize != tableTrial && TTF_SetFontSize(tableFont, tableSize) != 0) {
        closeFonts();
        return false;
    }
    fittedWidth = picture.w;
    fittedHeight = picture.h;
    return true;
}

OverlayPainter::Label OverlayPainter::makeLabel(SDL_Renderer* renderer, TTF_Font* font, const std::string& text,
                                                SDL_Color colour) {
    if (text.empty()) return {};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (surface == nullptr) return {};
    Label label{SDL_CreateTextureFromSurface(renderer, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (label.texture == nullptr) return {};
    SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
    return label;
}

void OverlayPainter::drawLabel(SDL_Renderer* renderer, const Label& label, int x, int y) {
    if (label.texture == nullptr) return;
    const SDL_Rect place{x, y, label.width, label.height};
    SDL_RenderCopy(renderer, label.texture, nullptr, &place);
}

void OverlayPainter::draw(SDL_Renderer* renderer, const SDL_Rect& picture, const OverlayShown& shown) {
    if (!shown.any() || !fitTo(picture)) return;
    const int margin = TTF_FontHeight(smallFont) / 2;
    if (shown.hint) {
        if (hintLabel.texture == nullptr) hintLabel = makeLabel(renderer, smallFont, content.hint, HINT_GREY);
        drawLabel(renderer, hintLabel, picture.x + (picture.w - hintLabel.width) / 2,
                  picture.y + picture.h - margin - hintLabel.height);
    }
    if (shown.paused) {
        if (pausedLabel.texture == nullptr) pausedLabel = makeLabel(renderer, smallFont, content.pausedSign, HINT_GREY);
        drawLabel(renderer, pausedLabel, picture.x + picture.w - 2 * margin - pausedLabel.width, picture.y + margin);
    }
    if (shown.keys && !content.keys.empty()) {
        if (keyLabels.empty()) {
            for (const auto& [input, effect] : content.keys) {
                keyLabels.emplace_back(makeLabel(renderer, tableFont, input, TABLE_INPUT),
                                       makeLabel(renderer, tableFont, effect, TABLE_EFFECT));
            }
        }
        const int pad = TTF_FontHeight(tableFont);
        const int skip = TTF_FontLineSkip(tableFont);
        int inputWidth = 0;
        int effectWidth = 0;
        for (const auto& [input, effect] : keyLabels) {
            inputWidth = std::max(inputWidth, input.width);
            effectWidth = std::max(effectWidth, effect.width);
        }
        const int width = inputWidth + effectWidth + 3 * pad;
        const int height = static_cast<int>(keyLabels.size()) * skip + 2 * pad;
        const SDL_Rect panel{picture.x + (picture.w - width) / 2, picture.y + (picture.h - height) / 2, width, height};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, PANEL_ALPHA);
        SDL_RenderFillRect(renderer, &panel);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        int y = panel.y + pad;
        for (const auto& [input, effect] : keyLabels) {
            drawLabel(renderer, input, panel.x + pad, y);
            drawLabel(renderer, effect, panel.x + 2 * pad + inputWidth, y);
            y += skip;
        }
    }
}

}  // namespace hosts
