#ifndef WINDOW_FRAMES_H
#define WINDOW_FRAMES_H

#include <Rect.h>

// The windows' frames, kept in the settings store from one run to the next
// (kConsoleFrameKey, kConfigFrameKey), in screen coordinates as
// BWindow::Frame() gives them.

// The frame stored under key; fallback when there is none, or when the
// stored one is narrower than 1 (or no store is loaded).
BRect stored_frame(const char* key, BRect fallback);
// Records a window's frame under key; nothing without a loaded store.
void store_frame(const char* key, BRect frame);

#endif
