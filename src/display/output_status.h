#pragma once
// What the "Output Status" window shows: every field of the display image in
// a label of its own (396 labels in 17 group boxes), with the label's place
// inside its box and its look. The window builds its labels from these
// tables and, on every refresh, sets each label to StatusText of its field.
#include "display/display_image.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace orvane {

enum class StatusColour { White, Lime, Yellow, Red };

struct StatusLook {
    StatusColour colour = StatusColour::White;
    bool bold = false;
    bool underlined = false;
    // Right-justified: the label's right edge stays put as its text changes.
    bool right = false;
    // Leading and trailing characters with codes 0 to 32 are removed.
    bool trimmed = false;
};

// A group box of the window; positions in pixels inside the client area.
struct StatusBox {
    QString name; // objectName
    QString caption;
    int left;
    int top;
    int width;
    int height;
};

// A value label: the field of the image it mirrors and where it sits in its
// box (`box` indexes StatusBoxes()).
struct StatusField {
    QString name; // objectName, e.g. "lblEvent3Name"
    int box;
    ImageField field;
    int left;
    int top;
    StatusLook look;
};

// A fixed caption label ("D:", "PL", "E1:", ...), never changed.
struct StatusCaption {
    int box;
    QString text;
    int left;
    int top;
    StatusLook look;
};

inline constexpr int StatusWindowWidth = 897;
inline constexpr int StatusWindowHeight = 796;
inline constexpr int StatusRefreshMs = 1000;

// Six event boxes, three leader boxes, the matrix box, six NCAA boxes and
// the now-up box.
const std::vector<StatusBox>& StatusBoxes();
// The 396 value labels, box by box.
const std::vector<StatusField>& StatusFields();
const std::vector<StatusCaption>& StatusCaptions();

// The text a value label shows now: exactly the field's bytes of the image,
// trimmed when its look says so.
QByteArray StatusText(const DisplayImageBytes& image, const StatusField& field);

// The placeholder a value label shows before the first refresh; never wider
// than the field's sample.
QString StatusPlaceholder(const StatusField& field);

// The widest realistic value of a field, for sizing its label: digits for
// numbers and scores ("000.000" for a 7-wide score), "ALL-AROUND" for the
// leader board's 10-wide title, "POMMEL" for a 6-wide event title.
QString StatusSample(const StatusField& field);
// Names, gyms and the long titles: their labels get the room up to the next
// label of their line and shorten a text that does not fit it.
bool StatusLongText(const StatusField& field);

// The window was drawn for a font whose advance widths are these (pixels,
// 8 points at 96 dpi); the right edge of a right-justified label or caption
// is its left edge plus the design width of its design caption, and stays
// there whatever font is in use.
int StatusDesignWidth(const QString& text, bool bold);
int StatusDesignRight(const StatusField& field);
int StatusDesignRight(const StatusCaption& caption);

} // namespace orvane
