#ifndef INTERFACE_TEXT_PLACEHOLDER_H
#define INTERFACE_TEXT_PLACEHOLDER_H

namespace BPrivate {

// What a text view that hides its typing shows for each character: a
// bullet, U+2022, as the desktops' password fields do.
inline constexpr char kTextPlaceholder[] = "\xe2\x80\xa2";
inline constexpr int kTextPlaceholderLength = sizeof(kTextPlaceholder) - 1;

} // namespace BPrivate

#endif
