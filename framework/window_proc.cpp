// The window procedure: destruction, activation, keys, characters, the frame and mouse input.
#include "framework/blitpane.h"

namespace {

// Size field of the colour-fill blit record, as the display driver expects it.
constexpr DWORD BLTFX_SIZE = 100;

void runFrame(Blitpane* blitpane) {
    if (appActive) {
        // One reading of the mode and surfaces serves the whole frame, whatever the callbacks do.
        const bool fullScreen = blitpane->isFullScreen;
        IDirectDrawSurface* const primary = blitpane->primary;
        IDirectDrawSurface* const backBuffer = blitpane->backBuffer;
        // Full screen draws on the back buffer and flips; a full-screen display that got no
        // flipping chain draws straight on the primary and does not flip.
        const bool flips = fullScreen && backBuffer != nullptr;
        IDirectDrawSurface* const target = flips ? backBuffer : primary;

        if (FrameCallback frame = blitpane->getFrameCallback()) {
            frame(blitpane);
        }

        if (target != nullptr) {
            RECT area{0, 0, blitpane->getWidth(), blitpane->getHeight()};
            DDBLTFX fill{};
            fill.dwSize = BLTFX_SIZE;
            fill.dwFillColor = blitpane->getBackgroundColor();
            target->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);

            HDC dc = nullptr;
            if (target->GetDC(&dc) == DD_OK) {
                if (DrawCallback draw = blitpane->getDrawCallback()) {
                    draw(blitpane, dc);
                }
                target->ReleaseDC(dc);
            }

            if (flips) {
                for (;;) {
                    const HRESULT result = primary->Flip(nullptr, DDFLIP_WAIT);
                    if (result == DDERR_SURFACELOST) {
                        primary->Restore();
                        break;
                    }
                    if (result != DDERR_WASSTILLDRAWING) {
                        break;
                    }
                }
            }
        }
    }
    mouseMoveBudget = 1;
}

void passMouse(Blitpane* blitpane, MouseEvent event, LPARAM position) {
    // Signed halves: a pointer held outside the window during a drag reports negative positions,
    // which must reach the application as they are, not wrapped to 65536 less.
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (!blitpane->isFullScreen) {
        ClientToScreen(blitpane->window, &point);
    }
    lastMousePosition = {static_cast<double>(point.x), static_cast<double>(point.y)};
    if (MouseCallback mouse = blitpane->getMouseCallback()) {
        mouse(blitpane, event, lastMousePosition.x, lastMousePosition.y);
    }
}

void passRelease(Blitpane* blitpane, MouseEvent event) {
    if (MouseCallback mouse = blitpane->getMouseCallback()) {
        mouse(blitpane, event, lastMousePosition.x, lastMousePosition.y);
    }
}

}  // namespace

LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Blitpane* const blitpane = theBlitpane;
    if (blitpane != nullptr) {
        switch (message) {
        case WM_DESTROY:
            blitpane->release();
            PostQuitMessage(0);
            break;
        case WM_ACTIVATEAPP: appActive = wParam != 0; break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE || wParam == VK_F12) {
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            break;
        case WM_CHAR:
            if (KeyCallback key = blitpane->getKeyCallback()) {
                key(blitpane, static_cast<std::uint32_t>(wParam));
            }
            break;
        case WM_TIMER: runFrame(blitpane); break;
        case WM_MOUSEMOVE:
            // At most one move per timer tick reaches the application.
            if (mouseMoveBudget > 0) {
                --mouseMoveBudget;
                passMouse(blitpane, Move, lParam);
            }
            break;
        case WM_LBUTTONDOWN: passMouse(blitpane, LeftDown, lParam); break;
        case WM_RBUTTONDOWN: passMouse(blitpane, RightDown, lParam); break;
        case WM_LBUTTONUP: passRelease(blitpane, LeftUp); break;
        case WM_RBUTTONUP: passRelease(blitpane, RightUp); break;
        default: break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
