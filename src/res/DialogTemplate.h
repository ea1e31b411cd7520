#pragma once
// Dialog templates as data: one row per control, positions in dialog units,
// in template order, which is also the tab order. The builder turns a
// template into widgets (DialogBuilder.h).
#include <vector>

namespace quillon {

enum class ControlKind {
    PushButton,
    CheckBox,
    GroupBox,
    Label,
    Link,      // text with "<a>…</a>" markup; a click on the link is the event
    Edit,      // single-line unless kMultiLine
    ComboBox,  // drop-down list (not editable)
    Frame,     // black frame
    Icon,      // an icon resource, text is its id ("134"), shown at the large icon size
    Indicator, // a lamp named by its text, lit or unlit (LineIndicator.h); takes no focus
};

// Style flags of a control row.
enum ControlStyle : unsigned {
    kHidden = 1u << 0,
    kDisabled = 1u << 1,
    kReadOnly = 1u << 2,
    kDefaultButton = 1u << 3,
    kSorted = 1u << 4,      // combo box keeps its items in text order
    kDigitsOnly = 1u << 5,  // edit admits the digits 0 to 9 only
    kRightAlign = 1u << 6,
    kCentre = 1u << 7,
    kVScroll = 1u << 8,     // vertical scroll bar
    kHScroll = 1u << 9,     // scrolls horizontally as the text grows
    kUpperCase = 1u << 10,  // edit turns typed letters into capitals
    kMultiLine = 1u << 11,  // edit: several lines; push button: caption wraps
    kWantReturn = 1u << 12, // multi-line edit takes Enter as a line break
    kGroupStart = 1u << 13, // first control of a group (arrow-key navigation)
    kFlat = 1u << 14,       // group box: its caption and a rule, no frame
};

struct ControlTemplate {
    int id;  // -1 for labels and group boxes
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, w, h;    // dialog units
    unsigned style = 0;
    std::vector<const char*> items = {};  // combo box items, in template order
};

struct DialogTemplate {
    int id;
    const char* caption;
    int w, h;  // client size in dialog units
    const char* fontFamily;
    int pointSize;
    std::vector<ControlTemplate> controls;
};

// The main window.
const DialogTemplate& dialogTemplate102();
// The append-bytes dialog.
const DialogTemplate& dialogTemplate130();
// The quick-send window.
const DialogTemplate& dialogTemplate140();

// The About box.
const DialogTemplate& dialogTemplate100();

// The network port dialog.
const DialogTemplate& dialogTemplate150();
// The receive area's find bar (a control group, not a dialog).
const DialogTemplate& dialogTemplate160();
// The automatic replies.
const DialogTemplate& dialogTemplate170();
// The frame settings.
const DialogTemplate& dialogTemplate180();
// The plot window.
const DialogTemplate& dialogTemplate190();

}  // namespace quillon
