/*
 * Lays out the settings window's content: two labelled boxes stacked from the top, each holding
 * one page, and two buttons along the bottom edge. The constructor takes the frame as given, so
 * the window first asks HeightNeeded() for a sufficient height. Both share
 * connection_box_bottom(), which keeps them in step when the connection page gains rows. The page
 * pointers are borrowed; the view tree deletes the pages.
 */
#include "ConfigTopView.h"

#include <Box.h>
#include <Button.h>
#include <Message.h>

#include "ConfigConnectionView.h"
#include "ConfigFileView.h"
#include "ConfigMessages.h"
#include "ViewNames.h"


namespace {

const uint32 kBoxFlags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP;

// The window's frames are laid out for the platform's 10-point plain font;
// the labels fit them in that size.
const float kFontSize = 10;
// The pages sit in their boxes inset by 5 and 10; the file page needs 114.
const float kPageInset = 10;
const float kFilePageHeight = 114;
const float kButtonsHeight = 26;
const float kBoxGap = 10;
const float kMargin = 5;


float
connection_box_bottom()
{
	return kMargin + connection_page_height() + 2 * kPageInset;
}


// Changes the size alone, as B_FONT_SIZE masks out family and style, then recurses into the
// children.
void
set_font_size(BView* view, float size)
{
	BFont font;
	view->GetFont(&font);
	font.SetSize(size);
	view->SetFont(&font, B_FONT_SIZE);
	for (int32 i = 0; i < view->CountChildren(); i++)
		set_font_size(view->ChildAt(i), size);
}

} // namespace


ConfigTopView::ConfigTopView(BRect frame) :
	BView(frame, "Top", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fConnectionView(NULL),
	fFileView(NULL)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	BRect bounds = Bounds();

	BRect connectionFrame = bounds.InsetByCopy(kMargin, kMargin);
	connectionFrame.bottom = connection_box_bottom();
	BBox* connectionBox = new BBox(connectionFrame, NULL,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, kBoxFlags, B_FANCY_BORDER);
	connectionBox->SetLabel("Connection");
	AddChild(connectionBox);
	fConnectionView = new ConfigConnectionView(
		connectionBox->Bounds().InsetByCopy(5, 10));
	connectionBox->AddChild(fConnectionView);

	// The box's own Bounds() start at 0, so this top is its height plus 10, which is 5 below its
	// frame's bottom.
	BRect fileFrame(connectionFrame.left, connectionBox->Bounds().bottom + 10,
		connectionFrame.right, bounds.bottom - 26);
	BBox* fileBox = new BBox(fileFrame, NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		kBoxFlags, B_FANCY_BORDER);
	fileBox->SetLabel("File Generation");
	AddChild(fileBox);
	fFileView = new ConfigFileView(fileBox->Bounds().InsetByCopy(5, 10));
	fileBox->AddChild(fFileView);

	BRect buttons = bounds.InsetByCopy(5, 5);
	AddChild(new BButton(BRect(buttons.left, buttons.bottom - 20,
							 buttons.left + 80, buttons.bottom),
		kCancelButton, "Cancel", new BMessage(kSettingsCancel), B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_NAVIGABLE));
	AddChild(new BButton(BRect(buttons.right - 80, buttons.bottom - 20,
							 buttons.right, buttons.bottom),
		kOkButton, "OK", new BMessage(kSettingsOk),
		B_FOLLOW_BOTTOM | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE));

	// Comes last because it reaches only views already added.
	set_font_size(this, kFontSize);
}


ConfigTopView::~ConfigTopView()
{
}


// Taking kMargin off leaves the connection box's height, matching how the constructor places the
// file box. For a page height P this gives P + 190, and the file page then gets exactly its 114.
float
ConfigTopView::HeightNeeded()
{
	// The connection box, the gap, the file box and the buttons' strip.
	return connection_box_bottom() - kMargin + kBoxGap + kFilePageHeight
		+ 2 * kPageInset + kButtonsHeight;
}


ConfigConnectionView*
ConfigTopView::ConnectionView() const
{
	return fConnectionView;
}


ConfigFileView*
ConfigTopView::FileView() const
{
	return fFileView;
}
