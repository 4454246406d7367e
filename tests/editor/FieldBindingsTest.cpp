// The bindings on bare controls: what a page built on them gets (value lists, sliders that
// store whether shown or not, loading that never stores).
#include "support/QtTestApp.h"

#include "config/editor/FieldBindings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimeEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vx::config::editor;

namespace {

// BindingSet ties controls to int32_t fields. loadAll copies the fields into the controls without
// storing anything back, and later user changes write through to the fields. A ChoiceBinding given
// a value list maps combo index to value (index 1 to 90, for example). A SliderBinding mirrors its
// value into a read-only line edit, and withoutStoring suppresses writes while its callback runs.
TEST(FieldBindings, AListWithValuesStoresTheEntrysValueAndShowsNoEntryForAnUnknownOne)
{
    TestApp();
    QWidget page;
    auto* combo = new QComboBox(&page);
    combo->addItems({QStringLiteral("禁用"), QStringLiteral("90")});
    int32_t rotation = 90;
    BindingSet set;
    set.add<ChoiceBinding>(combo, &rotation, std::vector<int32_t>{0, 90});
    set.loadAll();
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(0);
    EXPECT_EQ(rotation, 0);
    combo->setCurrentIndex(1);
    EXPECT_EQ(rotation, 90);
    rotation = 45;
    set.loadAll();
    // 45 is not in {0, 90}, so no entry is chosen (index -1) and the field keeps 45 instead of
    // being overwritten.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(rotation, 45);
}

TEST(FieldBindings, ASliderStoresEveryChangeOnAHiddenPageAndItsBoxFollows)
{
    TestApp();
    QWidget page;  // never shown: nothing is drawn
    auto* slider = new QSlider(Qt::Horizontal, &page);
    auto* box = new QLineEdit(&page);
    slider->setRange(0, 100);
    int32_t gain = 36;
    BindingSet set;
    int changes = 0;
    set.add<SliderBinding>(slider, box, &gain).onChange([&] { ++changes; });
    set.loadAll();
    EXPECT_EQ(box->text(), QStringLiteral("36"));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(changes, 0);
    // A page step is a user action, so it stores the new value and fires onChange once; the
    // earlier loadAll fired nothing.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(gain, 36 + slider->pageStep());
    EXPECT_EQ(box->text(), QString::number(gain));
    EXPECT_EQ(changes, 1);
    // A stored value beyond the range shows the end and stays stored.
    gain = 250;
    set.loadAll();
    // 250 lies outside 0 to 100, so the slider shows its end, but loadAll does not write the
    // clamped 100 back.
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(box->text(), QStringLiteral("100"));
    EXPECT_EQ(gain, 250);
}

TEST(FieldBindings, LoadingAndInitialChoicesNeverStore)
{
    TestApp();
    QWidget page;
    auto* combo = new QComboBox(&page);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto* time = new QTimeEdit(&page);
    auto* number = new QLineEdit(&page);
    int32_t index = 0;
    int32_t hms[3] = {99, 99, 99};
    int32_t value = 7;
    BindingSet set;
    set.add<ChoiceBinding>(combo, &index);
    set.add<TimeBinding>(time, &hms[0], &hms[1], &hms[2]);
    set.add<NumberBinding>(number, &value);
    // The index change made inside withoutStoring leaves the field at 0.
    set.withoutStoring([&] { combo->setCurrentIndex(2); });
    EXPECT_EQ(index, 0);
    set.loadAll();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(time->time(), QTime(0, 0));
    // Loading the time edit stores nothing, so all three fields keep 99 even though the edit shows
    // midnight.
    EXPECT_EQ((std::array{hms[0], hms[1], hms[2]}), (std::array{99, 99, 99}));
    EXPECT_EQ(number->text(), QStringLiteral("7"));
    time->setTime(QTime(1, 2, 3));
    // A time set after loading stores its hours, minutes and seconds into the three fields in that
    // order.
    EXPECT_EQ((std::array{hms[0], hms[1], hms[2]}), (std::array{1, 2, 3}));
}

} // namespace
