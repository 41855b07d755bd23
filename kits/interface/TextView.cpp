#include <TextView.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <ScrollBar.h>
#include <Window.h>

#include "host/FontEngine.h"
#include "host/Utf8.h"

using BPrivate::utf8_decode;


BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	_Init(textRect, NULL, NULL);
}


BTextView::BTextView(BRect frame, const char* name, BRect textRect,
	const BFont* initialFont, const rgb_color* initialColor,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags)
{
	_Init(textRect, initialFont, initialColor);
}


void
BTextView::_Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	fLines.push_back(0);
	fTextRect = textRect;
	fTextColor = color != NULL ? *color : make_color(0, 0, 0);
	fSelStart = fSelEnd = fAnchor = 0;
	fMaxBytes = INT32_MAX;
	fEditable = true;
	fSelectable = true;
	fResizable = false;
	fWrap = true;
	fStylable = false;
	fTracking = false;
	fCaretVisible = true;
	if (font != NULL)
		BView::SetFont(font);
	_UpdateMetrics();
}


BTextView::~BTextView()
{
}


void
BTextView::_UpdateMetrics()
{
	font_height height;
	GetFontHeight(&height);
	fAscent = ceilf(height.ascent);
	fLineHeight = ceilf(height.ascent + height.descent + height.leading);
	if (fLineHeight < 1)
		fLineHeight = 1;
}


void
BTextView::AttachedToWindow()
{
	_UpdateScrollBars();
}


// #pragma mark - layout


float
BTextView::_WrapWidth() const
{
	return fTextRect.Width();
}


float
BTextView::_LineTop(int32 line) const
{
	return fTextRect.top + line * fLineHeight;
}


// Lays the text out again from the start of line `fromLine`, which stays
// where it is. Beyond `changeEnd` (an offset in the new text) the old line
// starts, moved by `delta`, are taken over as soon as one of them is met
// again, since from a line start on the layout depends only on the text
// that follows.
void
BTextView::_Relayout(int32 fromLine, int32 changeEnd, int32 delta)
{
	std::vector<int32> old(fLines.begin() + fromLine + 1, fLines.end());
	fLines.resize(fromLine + 1);
	for (int32& start : old)
		start += delta;
	size_t oldIndex = 0;

	const int32 length = fText.size();
	const char* text = fText.data();
	const float width = _WrapWidth();
	BFont font;
	GetFont(&font);
	const int32 face = font._FaceId();
	std::vector<float> advances;
	std::vector<int32> starts;

	auto addLine = [&](int32 start) -> bool {
		fLines.push_back(start);
		if (start < changeEnd)
			return false;
		while (oldIndex < old.size() && old[oldIndex] < start)
			oldIndex++;
		if (oldIndex < old.size() && old[oldIndex] == start) {
			fLines.insert(fLines.end(), old.begin() + oldIndex + 1, old.end());
			return true;
		}
		return false;
	};

	int32 offset = fLines.back();
	while (offset < length) {
		const char* newline = (const char*)memchr(text + offset, '\n',
			length - offset);
		int32 paragraphEnd = newline != NULL ? newline - text : length;
		if (fWrap && paragraphEnd > offset) {
			advances.resize(paragraphEnd - offset);
			size_t count = BPrivate::FontEngine::Default()->Measure(face,
				font.Size(), text + offset, paragraphEnd - offset, NULL,
				advances.data());
			starts.resize(count + 1);
			for (int32 at = offset, i = 0; at < paragraphEnd; i++) {
				int32 bytes;
				utf8_decode(text + at, paragraphEnd - at, &bytes);
				starts[i] = at;
				at += bytes;
			}
			starts[count] = paragraphEnd;

			size_t lineStart = 0;
			size_t lastBreak = 0;
			float x = 0;
			for (size_t i = 0; i < count;) {
				char c = text[starts[i]];
				if (x + advances[i] > width && i > lineStart) {
					size_t next;
					if (c == ' ') {
						// Blanks at a line's end hang past the edge.
						next = i;
						while (next < count && text[starts[next]] == ' ')
							next++;
						if (next == count)
							break;
					} else if (lastBreak > lineStart)
						next = lastBreak;
					else
						next = i;
					if (addLine(starts[next]))
						return;
					lineStart = next;
					lastBreak = 0;
					x = 0;
					i = next;
					continue;
				}
				x += advances[i];
				if (c == ' ' || c == '\t')
					lastBreak = i + 1;
				i++;
			}
		}
		if (newline == NULL)
			break;
		offset = paragraphEnd + 1;
		// A newline at the very end starts an empty last line.
		if (addLine(offset))
			return;
	}
}


void
BTextView::_RelayoutAll()
{
	fLines.assign(1, 0);
	_Relayout(0, 0, 0);
}


int32
BTextView::CountLines() const
{
	return fLines.size();
}


int32
BTextView::LineAt(int32 offset) const
{
	auto found = std::upper_bound(fLines.begin(), fLines.end(), offset);
	return std::max<int32>(0, (found - fLines.begin()) - 1);
}


int32
BTextView::LineAt(BPoint point) const
{
	int32 line = int32(floorf((point.y - fTextRect.top) / fLineHeight));
	return std::clamp<int32>(line, 0, fLines.size() - 1);
}


int32
BTextView::CurrentLine() const
{
	return LineAt(fSelStart);
}


void
BTextView::GoToLine(int32 lineNumber)
{
	lineNumber = std::clamp<int32>(lineNumber, 0, fLines.size() - 1);
	Select(fLines[lineNumber], fLines[lineNumber]);
}


float
BTextView::LineHeight(int32 lineNumber) const
{
	return fLineHeight;
}


float
BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::clamp<int32>(startLine, 0, fLines.size() - 1);
	endLine = std::clamp<int32>(endLine, 0, fLines.size() - 1);
	if (endLine < startLine)
		return 0;
	return (endLine - startLine + 1) * fLineHeight;
}


int32
BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	if (line >= (int32)fLines.size())
		return fText.size();
	return fLines[line];
}


BPoint
BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp<int32>(offset, 0, fText.size());
	int32 line = LineAt(offset);
	int32 start = fLines[line];
	float x = fTextRect.left + StringWidth(fText.data() + start, offset - start);
	if (height != NULL)
		*height = fLineHeight;
	return BPoint(x, _LineTop(line));
}


int32
BTextView::OffsetAt(BPoint point) const
{
	int32 line = LineAt(point);
	int32 start = fLines[line];
	int32 end = line + 1 < (int32)fLines.size() ? fLines[line + 1]
		: fText.size();
	if (end > start && fText[end - 1] == '\n')
		end--;
	if (point.y >= _LineTop(fLines.size()))
		return fText.size();
	float x = fTextRect.left;
	for (int32 at = start; at < end;) {
		int32 bytes;
		utf8_decode(fText.data() + at, end - at, &bytes);
		float advance = StringWidth(fText.data() + at, bytes);
		if (point.x < x + advance / 2)
			return at;
		x += advance;
		at += bytes;
	}
	return end;
}


// #pragma mark - text


void
BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? strlen(text) : 0, runs);
}


void
BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	fText.assign(text != NULL ? text : "", text != NULL
		? std::min(length, fMaxBytes) : 0);
	_RelayoutAll();
	fSelStart = fSelEnd = fAnchor = 0;
	Invalidate();
	_UpdateScrollBars();
}


void
BTextView::Insert(const char* text, const text_run_array* runs)
{
	if (text != NULL)
		Insert(fSelStart, text, strlen(text), runs);
}


void
BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	Insert(fSelStart, text, length, runs);
}


void
BTextView::Insert(int32 offset, const char* text, int32 length,
	const text_run_array* runs)
{
	if (text == NULL || length <= 0)
		return;
	length = std::min<int32>(length, strnlen(text, length));
	length = std::min<int32>(length, fMaxBytes - (int32)fText.size());
	if (length <= 0)
		return;
	offset = std::clamp<int32>(offset, 0, fText.size());
	int32 line = LineAt(offset);
	int32 fromLine = std::max<int32>(0, line - 1);
	int32 oldCount = fLines.size();
	fText.insert(offset, text, length);
	_Relayout(fromLine, offset + length, length);

	if (fSelStart >= offset)
		fSelStart += length;
	if (fSelEnd >= offset)
		fSelEnd += length;
	if (fAnchor >= offset)
		fAnchor += length;
	_InvalidateLines(fromLine, (int32)fLines.size() == oldCount
		? LineAt(offset + length) + 1 : fLines.size());
	_UpdateScrollBars();
}


void
BTextView::Delete()
{
	Delete(fSelStart, fSelEnd);
}


void
BTextView::Delete(int32 start, int32 finish)
{
	start = std::clamp<int32>(start, 0, fText.size());
	finish = std::clamp<int32>(finish, 0, fText.size());
	if (finish <= start)
		return;
	int32 fromLine = std::max<int32>(0, LineAt(start) - 1);
	fText.erase(start, finish - start);
	_Relayout(fromLine, start, start - finish);
	auto adjust = [start, finish](int32& offset) {
		if (offset >= finish)
			offset -= finish - start;
		else if (offset > start)
			offset = start;
	};
	adjust(fSelStart);
	adjust(fSelEnd);
	adjust(fAnchor);
	_InvalidateLines(fromLine, fLines.size() + 1);
	_UpdateScrollBars();
}


const char*
BTextView::Text() const
{
	return fText.c_str();
}


int32
BTextView::TextLength() const
{
	return fText.size();
}


void
BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	offset = std::clamp<int32>(offset, 0, fText.size());
	length = std::clamp<int32>(length, 0, fText.size() - offset);
	memcpy(buffer, fText.data() + offset, length);
	buffer[length] = '\0';
}


uchar
BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= (int32)fText.size())
		return 0;
	return fText[offset];
}


// #pragma mark - selection


void
BTextView::Select(int32 startOffset, int32 endOffset)
{
	startOffset = std::clamp<int32>(startOffset, 0, fText.size());
	endOffset = std::clamp<int32>(endOffset, 0, fText.size());
	if (endOffset < startOffset)
		std::swap(startOffset, endOffset);
	if (startOffset == fSelStart && endOffset == fSelEnd)
		return;
	int32 first = LineAt(std::min(startOffset, fSelStart));
	int32 last = LineAt(std::max(endOffset, fSelEnd));
	fSelStart = startOffset;
	fSelEnd = endOffset;
	fCaretVisible = true;
	_InvalidateLines(first, last + 1);
}


void
BTextView::SelectAll()
{
	Select(0, fText.size());
}


void
BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != NULL)
		*start = fSelStart;
	if (end != NULL)
		*end = fSelEnd;
}


// #pragma mark - settings


void
BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_RelayoutAll();
	Invalidate();
	_UpdateScrollBars();
}


BRect
BTextView::TextRect() const
{
	return fTextRect;
}


void
BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}


bool
BTextView::IsEditable() const
{
	return fEditable;
}


void
BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	if (!selectable && fSelStart != fSelEnd)
		Select(fSelEnd, fSelEnd);
	Invalidate();
}


bool
BTextView::IsSelectable() const
{
	return fSelectable;
}


void
BTextView::MakeResizable(bool resize, BView* resizeView)
{
	// Recorded only: the view keeps its frame whatever its text's width.
	fResizable = resize;
}


bool
BTextView::IsResizable() const
{
	return fResizable;
}


void
BTextView::SetWordWrap(bool wrap)
{
	if (wrap == fWrap)
		return;
	fWrap = wrap;
	_RelayoutAll();
	Invalidate();
	_UpdateScrollBars();
}


bool
BTextView::DoesWordWrap() const
{
	return fWrap;
}


void
BTextView::SetStylable(bool stylable)
{
	fStylable = stylable;
}


bool
BTextView::IsStylable() const
{
	return fStylable;
}


void
BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max<int32>(0, max);
	if ((int32)fText.size() > fMaxBytes)
		Delete(fMaxBytes, fText.size());
}


int32
BTextView::MaxBytes() const
{
	return fMaxBytes;
}


void
BTextView::SetFontAndColor(const BFont* font, uint32 mode,
	const rgb_color* color)
{
	if (font != NULL) {
		BView::SetFont(font, mode);
		_UpdateMetrics();
		_RelayoutAll();
	}
	if (color != NULL)
		fTextColor = *color;
	Invalidate();
	_UpdateScrollBars();
}


void
BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	GetFont(font);
	if (color != NULL)
		*color = fTextColor;
}


// #pragma mark - scrolling


void
BTextView::_UpdateScrollBars()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	float viewHeight = Bounds().Height() + 1;
	// The text's height with the text rectangle's top inset above and
	// below it.
	float dataHeight = fLines.size() * fLineHeight + 2 * fTextRect.top;
	float max = std::max(0.0f, ceilf(dataHeight - viewHeight));
	bar->SetSteps(fLineHeight, std::max(fLineHeight, viewHeight - fLineHeight));
	bar->SetProportion(dataHeight > 0 ? std::min(1.0f, viewHeight / dataHeight)
		: 1.0f);
	bar->SetRange(0, max);
}


void
BTextView::ScrollToOffset(int32 offset)
{
	float height;
	BPoint point = PointAt(offset, &height);
	BRect bounds = Bounds();
	if (point.y < bounds.top)
		ScrollTo(bounds.left, point.y - fTextRect.top);
	else if (point.y + height > bounds.bottom)
		ScrollTo(bounds.left, point.y + height - bounds.Height() + fTextRect.top);
}


void
BTextView::ScrollToSelection()
{
	ScrollToOffset(fSelStart);
}


void
BTextView::_InvalidateLines(int32 fromLine, int32 toLine)
{
	BRect bounds = Bounds();
	float top = _LineTop(fromLine);
	float bottom = toLine >= (int32)fLines.size() ? bounds.bottom
		: _LineTop(toLine) - 1;
	if (fromLine == 0)
		top = bounds.top;
	Invalidate(BRect(bounds.left, top, bounds.right, bottom));
}


// #pragma mark - drawing and input


void
BTextView::Draw(BRect updateRect)
{
	int32 first = LineAt(BPoint(0, updateRect.top));
	int32 last = LineAt(BPoint(0, updateRect.bottom));
	rgb_color background = ViewColor() == B_TRANSPARENT_COLOR
		? make_color(255, 255, 255) : ViewColor();
	bool selection = fSelectable && fSelStart != fSelEnd;
	for (int32 line = first; line <= last; line++) {
		int32 start = fLines[line];
		int32 end = line + 1 < (int32)fLines.size() ? fLines[line + 1]
			: fText.size();
		int32 shown = end;
		if (shown > start && fText[shown - 1] == '\n')
			shown--;
		float top = _LineTop(line);
		if (selection && fSelStart < end && fSelEnd > start) {
			float left = PointAt(std::max(fSelStart, start)).x;
			float right = fSelEnd >= end && line + 1 < (int32)fLines.size()
				? fTextRect.right : PointAt(std::min(fSelEnd, shown)).x;
			SetHighColor(tint_color(background, B_HIGHLIGHT_BACKGROUND_TINT));
			FillRect(BRect(left, top, right, top + fLineHeight - 1));
		}
		if (shown > start) {
			SetHighColor(fTextColor);
			SetLowColor(background);
			DrawString(fText.data() + start, shown - start,
				BPoint(fTextRect.left, top + fAscent));
		}
	}
	if (fEditable && IsFocus() && fSelStart == fSelEnd && fCaretVisible) {
		BPoint caret = PointAt(fSelStart);
		SetHighColor(fTextColor);
		StrokeLine(caret, caret + BPoint(0, fLineHeight - 1));
	}
}


void
BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	MakeFocus(true);
	int32 offset = OffsetAt(where);
	fAnchor = offset;
	fTracking = fSelectable;
	Select(offset, offset);
}


void
BTextView::MouseMoved(BPoint where, uint32 transit,
	const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	int32 offset = OffsetAt(where);
	Select(std::min(fAnchor, offset), std::max(fAnchor, offset));
}


void
BTextView::MouseUp(BPoint where)
{
	fTracking = false;
}


int32
BTextView::_PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	int32 at = offset - 1;
	// Back over continuation bytes, but never past one whole sequence.
	while (at > 0 && offset - at < 4 && ((uint8)fText[at] & 0xc0) == 0x80)
		at--;
	int32 bytes;
	utf8_decode(fText.data() + at, fText.size() - at, &bytes);
	return at + bytes == offset ? at : offset - 1;
}


int32
BTextView::_NextChar(int32 offset) const
{
	if (offset >= (int32)fText.size())
		return fText.size();
	int32 bytes;
	utf8_decode(fText.data() + offset, fText.size() - offset, &bytes);
	return offset + bytes;
}


void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEditable || numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_BACKSPACE:
			if (fSelStart != fSelEnd)
				Delete();
			else
				Delete(_PreviousChar(fSelStart), fSelStart);
			break;
		case B_DELETE:
			if (fSelStart != fSelEnd)
				Delete();
			else
				Delete(fSelStart, _NextChar(fSelStart));
			break;
		case B_LEFT_ARROW:
		{
			int32 to = fSelStart != fSelEnd ? fSelStart
				: _PreviousChar(fSelStart);
			Select(to, to);
			break;
		}
		case B_RIGHT_ARROW:
		{
			int32 to = fSelStart != fSelEnd ? fSelEnd : _NextChar(fSelEnd);
			Select(to, to);
			break;
		}
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		{
			BPoint point = PointAt(fSelStart);
			point.y += bytes[0] == B_UP_ARROW ? -fLineHeight : fLineHeight;
			int32 to = point.y < fTextRect.top ? 0 : OffsetAt(point);
			Select(to, to);
			break;
		}
		case B_HOME:
		{
			int32 to = fLines[LineAt(fSelStart)];
			Select(to, to);
			break;
		}
		case B_END:
		{
			int32 line = LineAt(fSelEnd);
			int32 to = line + 1 < (int32)fLines.size()
				? fLines[line + 1] - 1 : fText.size();
			Select(to, to);
			break;
		}
		case B_TAB:
		case B_ESCAPE:
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		case B_INSERT:
		case B_FUNCTION_KEY:
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			if ((uint8)bytes[0] < B_SPACE && bytes[0] != B_RETURN)
				return;
			if (fSelStart != fSelEnd)
				Delete();
			Insert(bytes, numBytes);
			break;
	}
	ScrollToSelection();
}


void
BTextView::MakeFocus(bool focused)
{
	if (focused == IsFocus())
		return;
	BView::MakeFocus(focused);
	fCaretVisible = true;
	Invalidate();
}


void
BTextView::FrameResized(float newWidth, float newHeight)
{
	_UpdateScrollBars();
}


void
BTextView::Pulse()
{
	if (!fEditable || !IsFocus() || fSelStart != fSelEnd)
		return;
	fCaretVisible = !fCaretVisible;
	int32 line = LineAt(fSelStart);
	_InvalidateLines(line, line + 1);
}
