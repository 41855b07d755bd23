// The text view's exchange with the clipboard, and its hidden typing.

#include <TextView.h>

#include <Clipboard.h>
#include <Message.h>


namespace {

const char* const kTextType = "text/plain";

} // namespace


void
BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
			Cut(be_clipboard);
			break;
		case B_COPY:
			Copy(be_clipboard);
			break;
		case B_PASTE:
			Paste(be_clipboard);
			break;
		case B_SELECT_ALL:
			if (fSelectable)
				SelectAll();
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}


void
BTextView::Copy(BClipboard* clipboard)
{
	// A hidden text is a secret: it never leaves the view.
	if (clipboard == NULL || fHideTyping || !fSelectable || fSelStart == fSelEnd
		|| !clipboard->Lock()) {
		return;
	}
	// The clipboard is locked, so it clears; a desktop that refuses the text
	// still leaves it to this process.
	(void)clipboard->Clear();
	(void)clipboard->Data()->AddData(kTextType, B_MIME_TYPE,
		fText.data() + fSelStart, fSelEnd - fSelStart);
	(void)clipboard->Commit();
	clipboard->Unlock();
}


void
BTextView::Cut(BClipboard* clipboard)
{
	if (fHideTyping || !fEditable || fSelStart == fSelEnd)
		return;
	Copy(clipboard);
	Delete();
	ScrollToSelection();
}


bool
BTextView::AcceptsPaste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == NULL || !clipboard->Lock())
		return false;
	bool accepts = clipboard->Data()->HasData(kTextType, B_MIME_TYPE);
	clipboard->Unlock();
	return accepts;
}


void
BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == NULL || !clipboard->Lock())
		return;
	const void* data;
	ssize_t size;
	if (clipboard->Data()->FindData(kTextType, B_MIME_TYPE, &data, &size)
			== B_OK
		&& size > 0) {
		if (fSelStart != fSelEnd)
			Delete();
		Insert((const char*)data, size);
		ScrollToSelection();
	}
	clipboard->Unlock();
}


void
BTextView::HideTyping(bool enabled)
{
	if (enabled == fHideTyping)
		return;
	fHideTyping = enabled;
	if (enabled)
		SetWordWrap(false);
	_RelayoutAll();
	Invalidate();
}


bool
BTextView::IsTypingHidden() const
{
	return fHideTyping;
}
