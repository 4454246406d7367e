#pragma once
// Page 11 "音频编码": whether the camera encodes sound and with which codec. The sample-rate
// and bit-rate lists hold the one entry the chosen codec has ("8000"/"64000" for G711,
// "16000"/"16000" for AAC); the document derives both rates from the codec.

#include "config/editor/CConfigPage.h"

namespace vx::config::editor {

class CMediaAudioCodeDlg final : public CConfigPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 11;
    static constexpr int ResourceId = 143;
    enum : int { Frame = 10, EnableLabel, Enable, TypeLabel, Type, SampleRateLabel, SampleRate, BitRateLabel, BitRate };

    CMediaAudioCodeDlg(PageContext context, QWidget* parent);

protected:
    void applyRules() override;

private:
    void fillRates(int encodeType);
    void onTypeChosen();
    void enableLists(bool enabled);

    FieldBinding* m_sampleRate = nullptr;
    FieldBinding* m_bitRate = nullptr;
};

} // namespace vx::config::editor
