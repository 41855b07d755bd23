#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <string>
#include <vector>

#include <View.h>

struct text_run {
	int32					offset;
	BFont					font;
	rgb_color				color;
};

struct text_run_array {
	int32					count;
	text_run				runs[1];
};

// A block of text laid out in lines inside the text rectangle, wrapping at
// its width when word wrap is on. Lines are laid out as text comes in:
// inserting costs in proportion to what is inserted (and to the lines after
// it), not to the whole text. Text is shown in one font and one colour;
// style runs given with the text are not kept. Bytes that are not valid
// UTF-8 show as the replacement character.
class BClipboard;

class BTextView : public BView {
public:
							BTextView(BRect frame, const char* name,
								BRect textRect, uint32 resizingMode,
								uint32 flags);
							BTextView(BRect frame, const char* name,
								BRect textRect, const BFont* initialFont,
								const rgb_color* initialColor,
								uint32 resizingMode, uint32 flags);
	virtual					~BTextView();

	virtual void			AttachedToWindow();
	// B_CUT, B_COPY, B_PASTE and B_SELECT_ALL act on the selection.
	virtual void			MessageReceived(BMessage* message);
	virtual void			Draw(BRect updateRect);
	virtual void			MouseDown(BPoint where);
	virtual void			MouseUp(BPoint where);
	virtual void			MouseMoved(BPoint where, uint32 transit,
								const BMessage* dragMessage);
	virtual void			KeyDown(const char* bytes, int32 numBytes);
	virtual void			MakeFocus(bool focused = true);
	virtual void			FrameResized(float newWidth, float newHeight);
	virtual void			Pulse();

	void					SetText(const char* text,
								const text_run_array* runs = NULL);
	void					SetText(const char* text, int32 length,
								const text_run_array* runs = NULL);
	// Inserts at the insertion point (the selection's start) and moves it
	// past the new text.
	void					Insert(const char* text,
								const text_run_array* runs = NULL);
	void					Insert(const char* text, int32 length,
								const text_run_array* runs = NULL);
	void					Insert(int32 offset, const char* text,
								int32 length,
								const text_run_array* runs = NULL);
	// Deletes the selection, or the text from start to finish.
	void					Delete();
	void					Delete(int32 start, int32 finish);

	const char*				Text() const;
	int32					TextLength() const;
	void					GetText(int32 offset, int32 length,
								char* buffer) const;
	uchar					ByteAt(int32 offset) const;

	int32					CountLines() const;
	int32					CurrentLine() const;
	void					GoToLine(int32 lineNumber);
	int32					LineAt(int32 offset) const;
	int32					LineAt(BPoint point) const;
	float					LineHeight(int32 lineNumber = 0) const;
	float					TextHeight(int32 startLine, int32 endLine) const;
	BPoint					PointAt(int32 offset, float* height = NULL) const;
	int32					OffsetAt(BPoint point) const;
	int32					OffsetAt(int32 line) const;

	virtual void			Select(int32 startOffset, int32 endOffset);
	void					SelectAll();
	void					GetSelection(int32* start, int32* end) const;

	void					SetTextRect(BRect rect);
	BRect					TextRect() const;

	void					MakeEditable(bool editable = true);
	bool					IsEditable() const;
	void					MakeSelectable(bool selectable = true);
	bool					IsSelectable() const;
	void					MakeResizable(bool resize,
								BView* resizeView = NULL);
	bool					IsResizable() const;
	void					SetWordWrap(bool wrap);
	bool					DoesWordWrap() const;
	void					SetStylable(bool stylable);
	bool					IsStylable() const;
	void					SetMaxBytes(int32 max);
	int32					MaxBytes() const;

	void					SetFontAndColor(const BFont* font,
								uint32 mode = B_FONT_ALL,
								const rgb_color* color = NULL);
	void					GetFontAndColor(int32 offset, BFont* font,
								rgb_color* color = NULL) const;

	// Through the clipboard's "text/plain" data. A view that hides its
	// typing copies nothing out: Cut and Copy leave text and clipboard.
	virtual void			Cut(BClipboard* clipboard);
	virtual void			Copy(BClipboard* clipboard);
	virtual void			Paste(BClipboard* clipboard);
	virtual bool			AcceptsPaste(BClipboard* clipboard);

	// Shows every character, stored or typed, as a placeholder (and the
	// text on one line); Text() stays the real text.
	void					HideTyping(bool enabled);
	bool					IsTypingHidden() const;

	void					ScrollToOffset(int32 offset);
	void					ScrollToSelection();

protected:
	// Every insertion comes here, typed, pasted or programmed, with the
	// length checked and the offset inside the text; a subclass may change
	// the text and pass it on.
	virtual void			InsertText(const char* text, int32 length,
								int32 offset, const text_run_array* runs);

private:
	void					_Init(BRect textRect, const BFont* font,
								const rgb_color* color);
	void					_UpdateMetrics();
	void					_Relayout(int32 fromLine, int32 changeEnd,
								int32 delta);
	void					_RelayoutAll();
	float					_WrapWidth() const;
	void					_UpdateScrollBars();
	void					_InvalidateLines(int32 fromLine, int32 toLine);
	int32					_PreviousChar(int32 offset) const;
	int32					_NextChar(int32 offset) const;
	float					_LineTop(int32 line) const;
	// The width of the text from start to end as drawn: placeholders when
	// the typing is hidden.
	float					_TextWidth(int32 start, int32 end) const;
	// Each character's first byte from start to end and its advance; the
	// offsets end with `end`.
	void					_Advances(int32 start, int32 end,
								std::vector<int32>* offsets,
								std::vector<float>* advances) const;
	// The end of the selection that moves with the keyboard.
	int32					_Caret() const;
	bool					_Shortcut(uint32 modifiers, int32 raw);

	std::string				fText;
	// Where each line starts; line i holds the bytes from fLines[i] up to
	// fLines[i + 1] (or the end). There is always at least one line.
	std::vector<int32>		fLines;
	BRect					fTextRect;
	float					fLineHeight;
	float					fAscent;
	rgb_color				fTextColor;
	int32					fSelStart;
	int32					fSelEnd;
	int32					fAnchor;
	int32					fMaxBytes;
	bool					fEditable;
	bool					fSelectable;
	bool					fResizable;
	bool					fWrap;
	bool					fStylable;
	bool					fTracking;
	bool					fCaretVisible;
	bool					fHideTyping = false;
};

#endif
