// The hex input rules of the send area as plain functions over the text and
// its selection, so they can be checked without a widget. The widget reads its
// state, applies one of these and writes the result back in one edit.
//
// In hex input the text is a run of triplets "HL " (see text/HexText.h). A
// position p has the phase p % 3: 0 before the high digit, 1 between the two
// digits, 2 after the low digit (before the blank).
#pragma once

#include <QString>
#include <QStringView>

namespace quillon {

// The text and its selection [start, end] (start <= end; a caret when equal).
struct EditState {
    QString text;
    int start = 0;
    int end = 0;

    void setCaret(int pos) { start = end = pos; }
    bool hasSelection() const { return start != end; }
    friend bool operator==(const EditState&, const EditState&) = default;
};

// No limit on the text's length.
inline constexpr int kNoTextLimit = -1;

namespace hex {

inline int phase(int pos) { return pos % 3; }

// One typed character in hex input. Tab, CR, LF and blank are dropped, as is
// every character that is not a hex digit (lower case is made upper case). A
// selection is first removed as whole bytes (removeWholeBytes). A digit
// overwrites inside the text (skipping the blank at phase 2); at the end of
// the text it begins a whole byte with a low digit of "0" and writes the
// blank between bytes itself. An edit that would make the text longer than
// `limit` characters is refused. Returns whether the text changed.
bool typeChar(EditState& st, QChar c, int limit = kNoTextLimit);

// Feeds every character of `chars` through typeChar, in order.
void typeChars(EditState& st, QStringView chars, int limit = kNoTextLimit);

// Backspace: nothing with a selection or at phase 1; otherwise the byte before
// the caret goes together with one blank next to it (a caret at 2 is moved
// behind the first blank first, so the first byte takes the blank after it).
bool backspace(EditState& st);

// Delete key. With a caret: at phase 1 the low digit is reset to "0" and the
// caret ends after it; otherwise the three characters from the caret go. With
// a selection: the selection is widened to whole triplets and removed; the
// caret then stands at 0, as after replacing the whole text.
bool deleteKey(EditState& st, int limit = kNoTextLimit);

// Widens the selection to whole triplets and removes them; the caret stands
// where the widened selection began. Returns whether anything was removed.
bool removeWholeBytes(EditState& st);

// The widening rule of Delete-with-selection and Cut: a start of phase 1 moves
// back to its triplet's beginning, of phase 2 on to the next triplet; an end
// of phase 1 or 2 moves on to the next triplet. Both are kept within the text.
void widenSelection(EditState& st);

} // namespace hex
} // namespace quillon
