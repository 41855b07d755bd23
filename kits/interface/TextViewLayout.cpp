// A text view's layout: where its lines start (wrapped at the text
// rectangle), kept up to date in proportion to each change, and the
// conversions between offsets, lines and points.

#include <TextView.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include "host/FontEngine.h"
#include "host/Utf8.h"
#include "TextPlaceholder.h"

using BPrivate::utf8_decode;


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
BTextView::LineHeight(int32 /*lineNumber*/) const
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


float
BTextView::_TextWidth(int32 start, int32 end) const
{
	if (end <= start)
		return 0;
	if (!fHideTyping)
		return StringWidth(fText.data() + start, end - start);
	int32 count = 0;
	for (int32 at = start; at < end; count++) {
		int32 bytes;
		utf8_decode(fText.data() + at, end - at, &bytes);
		at += bytes;
	}
	return count * StringWidth(BPrivate::kTextPlaceholder);
}


void
BTextView::_Advances(int32 start, int32 end, std::vector<int32>* offsets,
	std::vector<float>* advances) const
{
	offsets->clear();
	for (int32 at = start; at < end;) {
		int32 bytes;
		utf8_decode(fText.data() + at, end - at, &bytes);
		offsets->push_back(at);
		at += bytes;
	}
	offsets->push_back(end);
	size_t count = offsets->size() - 1;
	if (fHideTyping) {
		advances->assign(count, StringWidth(BPrivate::kTextPlaceholder));
		return;
	}
	// One call for the whole run: a long line costs one pass.
	advances->assign(count, 0);
	if (count == 0)
		return;
	BFont font;
	GetFont(&font);
	BPrivate::FontEngine::Default()->Measure(font._FaceId(), font.Size(),
		fText.data() + start, end - start, NULL, advances->data());
}


BPoint
BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp<int32>(offset, 0, fText.size());
	int32 line = LineAt(offset);
	int32 start = fLines[line];
	float x = fTextRect.left + _TextWidth(start, offset);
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
	std::vector<int32> offsets;
	std::vector<float> advances;
	_Advances(start, end, &offsets, &advances);
	float x = fTextRect.left;
	for (size_t i = 0; i < advances.size(); i++) {
		if (point.x < x + advances[i] / 2)
			return offsets[i];
		x += advances[i];
	}
	return end;
}
