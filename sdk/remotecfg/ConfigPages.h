#pragma once
// The pages the library shows and how each one maps to the camera's documents. A page is read
// with one GetDVRConfig code; its fields are attributes of that document. A page that can be
// changed is written back with its set code: the read document (or the element of it that the
// set code takes) with the edited attributes replaced, every other attribute as read, so
// settings the page does not show travel back unchanged. Qt-free; TinyXML.

#include "sdk/remotecfg/PageTexts.h"

#include <string>
#include <vector>

namespace vx::remotecfg {

enum class FieldKind {
    Text,    // the attribute's bytes (system code page)
    HexText, // bytes written as two hex digits each (the OSD title)
    Choice,  // one of the field's choices
};

struct FieldChoice {
    const char* value;
    Text label;
};

struct PageField {
    const char* element;   // path below the root ("" the root itself, "Video/Overlay/TitleOverlay")
    const char* attribute; // also the field widget's object name
    Text label;
    bool editable;
    FieldKind kind = FieldKind::Text;
    std::vector<FieldChoice> choices = {};
};

struct ConfigPage {
    Text title;
    const char* root;     // root element of the read document
    int getCode;
    int setCode;          // 0: read only
    const char* sendPath; // element sent with the set code ("" the whole document)
    std::vector<PageField> fields;
    Text note = Text::Count; // a line under the fields, Count for none
};

const std::vector<ConfigPage>& ConfigPages();
// The page read with `code`, or null.
const ConfigPage* PageOfGetCode(int code);
const ConfigPage* PageOfSetCode(int code);

// The field values of a read document (HexText decoded). False when the text is not the page's
// document; a missing attribute reads as empty.
bool ReadPageValues(const ConfigPage& page, const std::string& document, std::vector<std::string>& values);
// The document to send with the page's set code: `document` (as read) with the fields set to
// `values` (one per field, read-only ones ignored). False when the page cannot be written or
// the document is not the page's.
bool BuildPageDocument(const ConfigPage& page, const std::string& document, const std::vector<std::string>& values,
                       std::string& out);
// The Reason of a refusal reply, empty when it has none.
std::string RefusalReason(const std::string& reply);

} // namespace vx::remotecfg
