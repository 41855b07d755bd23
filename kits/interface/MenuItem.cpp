/*
 * Implements the entries of a menu: their label, state, shortcut, message and drawing. An item
 * draws through the BMenu it belongs to, so GetContentSize(), Highlight() and the drawing methods
 * need fMenu to be set. State changes call the menu's _Changed(), which renews the layout and
 * informs a presenter. A separator is an item that can't be enabled and draws a line in place of a
 * label.
 */
#include <MenuItem.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <Menu.h>
#include <Message.h>
#include <OS.h>

#include "interface/MenuPrivate.h"

using BPrivate::kMenuMarkWidth;
using BPrivate::kMenuRightMargin;

namespace {

// Turns NULL into an empty string, so the comparison in SetLabel() has text to work on.
char*
copy_label(const char* label)
{
	return strdup(label != NULL ? label : "");
}

} // namespace


BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut,
	uint32 modifiers) :
	BInvoker(message, NULL),
	fLabel(copy_label(label)),
	fMenu(NULL),
	fShortcut(shortcut),
	fModifiers(modifiers),
	fEnabled(true),
	fMarked(false),
	fSelected(false),
	fSeparator(false)
{
}


BMenuItem::~BMenuItem()
{
	// Applies when an item is deleted on its own. A menu being destroyed has cleared fMenu
	// beforehand.
	if (fMenu != NULL)
		fMenu->RemoveItem(this);
	free(fLabel);
}


void
BMenuItem::SetLabel(const char* label)
{
	if (strcmp(fLabel, label != NULL ? label : "") == 0)
		return;
	// The old text is freed under the lock because a presenter's thread may be reading it through
	// MenuPrivate::Entries(). The lock is dropped before _Changed() calls out.
	BPrivate::MenuPrivate::Lock();
	free(fLabel);
	fLabel = copy_label(label);
	BPrivate::MenuPrivate::Unlock();
	if (fMenu != NULL)
		fMenu->_Changed();
}


const char*
BMenuItem::Label() const
{
	return fLabel;
}


void
BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	if (fMenu != NULL) {
		fMenu->Invalidate(fFrame);
		fMenu->_Changed();
	}
}


bool
BMenuItem::IsEnabled() const
{
	// A disabled menu disables its items without changing their own flag, so they regain their
	// state when the menu is enabled again.
	return fEnabled && (fMenu == NULL || fMenu->IsEnabled());
}


void
BMenuItem::SetMarked(bool marked)
{
	if (fMarked == marked)
		return;
	fMarked = marked;
	// In radio mode marking one item unmarks the others. Their flags are written directly, not
	// through SetMarked(), so the menu is laid out and reported once, after the marks are
	// consistent.
	if (marked && fMenu != NULL && fMenu->IsRadioMode()) {
		for (int32 i = 0; i < fMenu->CountItems(); i++) {
			BMenuItem* other = fMenu->ItemAt(i);
			if (other != this && other->fMarked) {
				other->fMarked = false;
				fMenu->Invalidate(other->fFrame);
			}
		}
	}
	if (fMenu != NULL) {
		fMenu->Invalidate(fFrame);
		fMenu->_Changed();
	}
}


bool
BMenuItem::IsMarked() const
{
	return fMarked;
}


void
BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	if (fMenu != NULL)
		fMenu->_Changed();
}


char
BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}


BMenu*
BMenuItem::Menu() const
{
	return fMenu;
}


BRect
BMenuItem::Frame() const
{
	return fFrame;
}


bool
BMenuItem::IsSelected() const
{
	return fSelected;
}


status_t
BMenuItem::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields are added to a copy, so the stored message does not gather another set of them
	// with each invocation.
	BMessage copy(*message);
	// A copy of the item's message takes any new field.
	(void)copy.AddInt64("when", system_time());
	(void)copy.AddPointer("source", this);
	(void)copy.AddInt32("index", fMenu != NULL ? fMenu->IndexOf(this) : -1);
	return BInvoker::Invoke(&copy);
}


// Covers the label alone; BMenu::_Layout() adds the room for mark, shortcut and padding.
void
BMenuItem::GetContentSize(float* width, float* height)
{
	font_height metrics;
	fMenu->GetFontHeight(&metrics);
	*width = ceilf(fMenu->StringWidth(fLabel));
	*height = ceilf(metrics.ascent + metrics.descent);
}


void
BMenuItem::Highlight(bool on)
{
	fSelected = on;
	fMenu->Invalidate(fFrame);
}


void
BMenuItem::Draw()
{
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	// A selected item that is disabled keeps the plain background.
	bool highlighted = fSelected && IsEnabled();
	fMenu->SetHighColor(
		highlighted ? ui_color(B_MENU_SELECTION_BACKGROUND_COLOR) : background);
	fMenu->FillRect(fFrame);
	DrawContent();
}


void
BMenuItem::DrawContent()
{
	bool highlighted = fSelected && IsEnabled();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	rgb_color text = !IsEnabled()
		? tint_color(background, B_DISABLED_LABEL_TINT)
		: highlighted ? ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR)
					  : ui_color(B_MENU_ITEM_TEXT_COLOR);
	font_height metrics;
	fMenu->GetFontHeight(&metrics);
	// Centres the text between ascent and descent: a frame from 1 to 18 with ascent 11 and descent
	// 3 puts the baseline at floorf(14) = 14.
	float baseline = floorf(
		(fFrame.top + fFrame.bottom + metrics.ascent - metrics.descent) / 2
		+ 0.5f);
	fMenu->SetHighColor(text);
	// The low colour matches the fill that Draw() has put behind the text.
	fMenu->SetLowColor(
		highlighted ? ui_color(B_MENU_SELECTION_BACKGROUND_COLOR) : background);
	fMenu->DrawString(fLabel, BPoint(fFrame.left + kMenuMarkWidth, baseline));

	if (fMarked) {
		// A check mark in the room left of the label.
		float x = fFrame.left + 3;
		float y = floorf((fFrame.top + fFrame.bottom) / 2);
		// Two strokes form the check, and the same two one pixel lower make it thicker.
		fMenu->StrokeLine(BPoint(x, y), BPoint(x + 2, y + 2));
		fMenu->StrokeLine(BPoint(x + 2, y + 2), BPoint(x + 7, y - 3));
		fMenu->StrokeLine(BPoint(x, y + 1), BPoint(x + 2, y + 3));
		fMenu->StrokeLine(BPoint(x + 2, y + 3), BPoint(x + 7, y - 2));
	}
	if (fShortcut != 0) {
		char shortcut[2] = {fShortcut, '\0'};
		// The width is subtracted to align the shortcut at the right, whatever its character.
		float width = fMenu->StringWidth(shortcut);
		fMenu->DrawString(shortcut,
			BPoint(fFrame.right - kMenuRightMargin - width + 4, baseline));
	}
}


// #pragma mark - the separator


BSeparatorItem::BSeparatorItem() :
	BMenuItem("", NULL)
{
	// Set after the base constructor, which starts items as enabled and not separators. The flag
	// is written directly, since SetEnabled() does nothing here.
	fSeparator = true;
	fEnabled = false;
}


BSeparatorItem::~BSeparatorItem()
{
}


void
BSeparatorItem::SetEnabled(bool)
{
	// A separator is never chosen.
}


// BMenu::_Layout() adds 6 to this height, so a separator takes 9 rows.
void
BSeparatorItem::GetContentSize(float* width, float* height)
{
	*width = 0;
	*height = 3;
}


void
BSeparatorItem::Draw()
{
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	BRect frame = Frame();
	fMenu->SetHighColor(background);
	fMenu->FillRect(frame);
	// A dark line with a light one below it looks engraved. For a frame from 1 to 9 they lie at 5
	// and 6.
	float y = floorf((frame.top + frame.bottom) / 2);
	fMenu->SetHighColor(tint_color(background, B_DARKEN_2_TINT));
	fMenu->StrokeLine(BPoint(frame.left + 1, y), BPoint(frame.right - 1, y));
	fMenu->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	fMenu->StrokeLine(BPoint(frame.left + 1, y + 1),
		BPoint(frame.right - 1, y + 1));
}
