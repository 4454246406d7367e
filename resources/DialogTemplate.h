#pragma once
// Dialog templates: each dialog of the tool is laid out from a table of controls whose
// positions and sizes are in dialog units, converted to pixels from the dialog's font the
// way Windows does it (horizontal base unit = average width of the Latin letters, vertical
// base unit = the font's line height; x px = x dlu * base / 4, y px = y dlu * base / 8).
// Captions come from the active string table, so the English module relabels every dialog.

#include <QFont>
#include <QRect>

#include <cstdint>
#include <span>
#include <unordered_map>

class QWidget;

namespace vx::res {

class DialogUnits final {
public:
    explicit DialogUnits(const QFont& font);
    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int toPixelsX(int dlu) const;
    int toPixelsY(int dlu) const;
    QRect toPixels(int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

// The dialog font of the tool's templates: Arial 9 points.
QFont DialogFont();

enum class ControlKind { GroupBox, List, Button, Label, CheckBox, Radio, ComboBox, Edit };

struct ControlSpec {
    int id;
    ControlKind kind;
    uint32_t captionId; // string table identifier; 0 when the template text below applies
    const char* templateText;
    int x, y, width, height; // dialog units
    bool hidden = false;
};

// Creates one widget per entry as a child of `parent` at its pixel position (list
// controls are created by the caller and passed in `lists`, keyed by id). Group boxes are
// kept below the controls they frame. Returns the widgets by control id.
std::unordered_map<int, QWidget*> CreateControls(QWidget* parent, std::span<const ControlSpec> controls,
                                                 const DialogUnits& units,
                                                 const std::unordered_map<int, QWidget*>& lists = {});

// Sets the caption of every control that has a string identifier again from the active table.
void ApplyCaptions(std::span<const ControlSpec> controls, const std::unordered_map<int, QWidget*>& widgets);

} // namespace vx::res
