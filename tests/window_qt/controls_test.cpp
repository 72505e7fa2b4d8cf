// SPDX-License-Identifier: MIT
// The controls' own behaviour: the interval field, the compression slider, the action
// buttons and the two links.

#include "window/qt/link_label.h"
#include "window/qt/options_window_qt.h"
#include "window/qt/radio_button.h"
#include "window/qt/spin_edit.h"
#include "window/qt/track_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

using vantrel::window::qt::OptionsWindowQt;

// Qt Test calls init before and cleanup after each test function, so every test and every data row
// starts from a newly built, shown and active options window; the _data functions supply the rows
// that QFETCH reads.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Builds and shows a fresh window, then waits until it is active, because the key clicks, Tab
    // moves and focus checks below only reach an active window.
    void init();
    // Deletes the window so that no checked state, typed text or slider position carries over into
    // the next row.
    void cleanup();

    void spinKeepsTypedTextUntilFocusLeaves_data();
    void spinKeepsTypedTextUntilFocusLeaves();
    void spinClampsValueSetByCode_data();
    void spinClampsValueSetByCode();
    void spinStepsByOne_data();
    void spinStepsByOne();
    void spinKeepsTypedTextWhenWindowLosesFocus();

    void sliderClampsAndShowsItsNumber_data();
    void sliderClampsAndShowsItsNumber();
    void sliderChangeOnlyOnRealChange();
    void sliderDragUpdatesNumberWhileMoving();
    void sliderNeverKeepsFocus_data();
    void sliderNeverKeepsFocus();

    void checkingOneActionUnchecksTheOthers_data();
    void checkingOneActionUnchecksTheOthers();
    void uncheckingLeavesTheOthersAlone();
    void userCannotClearTheSelection();

    void linkOpensOnlyOnLeftReleaseOver_data();
    void linkOpensOnlyOnLeftReleaseOver();

private:
    // The order here is the index the rows of checkingOneActionUnchecksTheOthers refer to; the
    // tests rely on index 2 giving ProcessingAction::Move and index 1 giving ConvertMove.
    QList<vantrel::window::qt::RadioButton*> actionButtons() const;
    // The QTest mouse calls below go to the top-level QWindow, so a point inside a child widget
    // must first be mapped into window coordinates.
    QPoint inWindow(QWidget* widget, QPoint local) const { return widget->mapTo(window_, local); }

    // Owned by the test between init and cleanup; null otherwise.
    OptionsWindowQt* window_ = nullptr;
};

void ControlsTest::init() {
    window_ = new OptionsWindowQt;
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_));
}

void ControlsTest::cleanup() {
    delete window_;
    window_ = nullptr;
}

QList<vantrel::window::qt::RadioButton*> ControlsTest::actionButtons() const {
    return {window_->RadButConvertSreenshots, window_->RadButCopyConvertSreenshots,
            window_->RadButCopySreenshots, window_->RadButDisabled};
}

// Columns: the keys typed, the text shown while the field keeps focus, value() at that moment, and
// the text once Tab has moved focus away. For example, "12345" loses its fifth key and shows
// "1234", and "1a 2.x3" keeps only "123". Empty text and "5-" read as 1 but stay as typed, and "0"
// or "-5" read as typed until leaving turns them into "1".
void ControlsTest::spinKeepsTypedTextUntilFocusLeaves_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("afterLeaving");

    QTest::newRow("zero read as typed") << "0"
                                        << "0" << 0 << "1";
    QTest::newRow("negative read as typed") << "-5"
                                            << "-5" << -5 << "1";
    QTest::newRow("empty reads as one") << ""
                                        << "" << 1 << "1";
    QTest::newRow("sign after digits reads as one") << "5-"
                                                    << "5-" << 1 << "1";
    QTest::newRow("plus sign accepted") << "+12"
                                        << "+12" << 12 << "12";
    QTest::newRow("fifth character refused") << "12345"
                                             << "1234" << 1234 << "1234";
    QTest::newRow("letters and blanks refused") << "1a 2.x3"
                                                << "123" << 123 << "123";
    QTest::newRow("largest value kept") << "9999"
                                        << "9999" << 9999 << "9999";
}

void ControlsTest::spinKeepsTypedTextUntilFocusLeaves() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(QString, afterLeaving);

    vantrel::window::qt::SpinEdit* spin = window_->SpinEditTimerInterVal;
    spin->setFocus(Qt::TabFocusReason);
    QVERIFY(spin->hasFocus());
    // Selecting all and deleting clears the field's current value, so the typed keys make up the
    // whole text.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, typed);
    QCOMPARE(spin->text(), shown);
    QCOMPARE(spin->value(), value);

    // Tab moves focus to another control of the same window. Per the rows, only this step brings
    // the text into the range 1 to 9999.
    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(!spin->hasFocus());
    QCOMPARE(spin->text(), afterLeaving);
}

// setValue from code clamps at once into 1 to 9999. So 0 and -3 show "1", and 12000 shows "9999".
void ControlsTest::spinClampsValueSetByCode_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero becomes the minimum") << 0 << "1";
    QTest::newRow("negative becomes the minimum") << -3 << "1";
    QTest::newRow("above the range becomes the maximum") << 12000 << "9999";
    QTest::newRow("inside the range unchanged") << 500 << "500";
}

void ControlsTest::spinClampsValueSetByCode() {
    QFETCH(int, set);
    QFETCH(QString, shown);
    window_->SpinEditTimerInterVal->setValue(set);
    QCOMPARE(window_->SpinEditTimerInterVal->text(), shown);
}

// Columns: the starting text, the step method (arrow key or step button, up or down), and the text
// afterwards. An empty field reads as 1, so one step up gives "2". A typed "0" steps up to "1".
void ControlsTest::spinStepsByOne_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    QTest::newRow("up arrow key") << "250"
                                  << "key up"
                                  << "251";
    QTest::newRow("down arrow key") << "250"
                                    << "key down"
                                    << "249";
    QTest::newRow("down at the minimum stays") << "1"
                                               << "key down"
                                               << "1";
    QTest::newRow("up at the maximum stays") << "9999"
                                             << "key up"
                                             << "9999";
    QTest::newRow("up from a typed zero lands in range") << "0"
                                                         << "key up"
                                                         << "1";
    QTest::newRow("up from an empty field") << ""
                                            << "key up"
                                            << "2";
    QTest::newRow("up button") << "250"
                               << "button up"
                               << "251";
    QTest::newRow("down button") << "250"
                                 << "button down"
                                 << "249";
}

void ControlsTest::spinStepsByOne() {
    QFETCH(QString, start);
    QFETCH(QString, how);
    QFETCH(QString, result);

    vantrel::window::qt::SpinEdit* spin = window_->SpinEditTimerInterVal;
    // setText puts the start text in without any focus change, so an out-of-range start such as
    // "0" is still there when the step happens.
    spin->setText(start);
    if (how.startsWith("key")) {
        spin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spin, how.endsWith("up") ? Qt::Key_Up : Qt::Key_Down);
    } else {
        // The step buttons are found among the field's children by their object names "up" and
        // "down". The QVERIFY fails the row if either name is missing.
        auto* button = spin->findChild<QToolButton*>(how.endsWith("up") ? "up" : "down");
        QVERIFY(button);
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          inWindow(button, button->rect().center()));
        // A click on a button brings the focus into the field.
        QVERIFY(spin->hasFocus());
    }
    QCOMPARE(spin->text(), result);
}

void ControlsTest::spinKeepsTypedTextWhenWindowLosesFocus() {
    vantrel::window::qt::SpinEdit* spin = window_->SpinEditTimerInterVal;
    spin->setFocus(Qt::TabFocusReason);
    spin->setText("0");
    // A second top-level window takes the activation away from the options window without moving
    // focus to another control of that window. It is destroyed when the test returns.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window_->isActiveWindow());
    // Only leaving the field for another control of the window brings the value into range.
    QCOMPARE(spin->text(), QStringLiteral("0"));
}

// Columns: the value handed to setPosition, the position expected back (clamped to 0 to 100), and
// the number shown in editJpgCompression. For example, 150 gives 100 and "100", and -3 gives 0 and
// "0".
void ControlsTest::sliderClampsAndShowsItsNumber_data() {
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("number");
    QTest::newRow("left end") << 0 << 0 << "0";
    QTest::newRow("right end") << 100 << 100 << "100";
    QTest::newRow("above the right end") << 150 << 100 << "100";
    QTest::newRow("below the left end") << -3 << 0 << "0";
    QTest::newRow("middle") << 50 << 50 << "50";
}

void ControlsTest::sliderClampsAndShowsItsNumber() {
    QFETCH(int, set);
    QFETCH(int, position);
    QFETCH(QString, number);
    window_->TrackBarJpgCompression->setPosition(set);
    QCOMPARE(window_->TrackBarJpgCompression->position(), position);
    QCOMPARE(window_->editJpgCompression->text(), number);
}

// The test assumes a fresh window's slider already sits at 25, so setPosition(25) is no change at
// all. Neither valueChanged nor a rewrite of the number may follow.
void ControlsTest::sliderChangeOnlyOnRealChange() {
    vantrel::window::qt::TrackBar* slider = window_->TrackBarJpgCompression;
    QSignalSpy changes(slider, &QSlider::valueChanged);
    // Marks the number so that an unneeded rewrite would show.
    window_->editJpgCompression->setText("marked");
    slider->setPosition(25);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(window_->editJpgCompression->text(), QStringLiteral("marked"));
    // 130 is clamped to 100, which is one real change. The following setPosition(100) is then no
    // change, so the spy counts exactly one signal over both calls.
    slider->setPosition(130);
    slider->setPosition(100);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(window_->editJpgCompression->text(), QStringLiteral("100"));
}

void ControlsTest::sliderDragUpdatesNumberWhileMoving() {
    vantrel::window::qt::TrackBar* slider = window_->TrackBarJpgCompression;
    slider->setPosition(0);
    QWindow* handle = window_->windowHandle();
    // The handle sits at the left end; drag it to the right without letting go.
    const QPoint start = inWindow(slider, QPoint(6, slider->height() / 2 - 4));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(60, 0));
    // Read while the button is still held down. This checks that the number follows the handle
    // during the drag, not only on release.
    const int during = slider->position();
    QVERIFY(during > 0);
    QCOMPARE(window_->editJpgCompression->text(), QString::number(during));
    QTest::mouseMove(handle, start + QPoint(120, 0));
    QVERIFY(slider->position() > during);
    QCOMPARE(window_->editJpgCompression->text(), QString::number(slider->position()));
    // Ends the press begun above, at the last drag point.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(120, 0));
}

void ControlsTest::sliderNeverKeepsFocus_data() {
    QTest::addColumn<bool>("byClick");
    QTest::newRow("Tab onto the slider") << false;
    QTest::newRow("click on the slider") << true;
}

// Either a click well inside the slider or a Tab from the startup checkbox must leave focus on the
// window itself, not on the slider.
void ControlsTest::sliderNeverKeepsFocus() {
    QFETCH(bool, byClick);
    vantrel::window::qt::TrackBar* slider = window_->TrackBarJpgCompression;
    if (byClick) {
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          inWindow(slider, QPoint(200, 10)));
    } else {
        window_->ChkBoxStartupMinimized->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window_->ChkBoxStartupMinimized, Qt::Key_Tab);
    }
    QVERIFY(!slider->hasFocus());
    QCOMPARE(QApplication::focusWidget(), window_);
}

// Each row gives indexes into actionButtons: the button checked first by code, and the one the
// user then clicks.
void ControlsTest::checkingOneActionUnchecksTheOthers_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("Convert to ConvertMove") << 0 << 1;
    QTest::newRow("Convert to Move") << 0 << 2;
    QTest::newRow("Convert to Disabled") << 0 << 3;
    QTest::newRow("Disabled to Convert") << 3 << 0;
}

void ControlsTest::checkingOneActionUnchecksTheOthers() {
    QFETCH(int, from);
    QFETCH(int, to);
    const auto buttons = actionButtons();
    buttons[from]->setCheckedState(true);
    // By the user: a click; by code: setting the checked state.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                      inWindow(buttons[to], QPoint(6, 8)));
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->isChecked(), i == to);
    }
    // Checking the first button again, this time by code, must uncheck the clicked one just as a
    // click does.
    buttons[from]->setCheckedState(true);
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->isChecked(), i == from);
    }
}

void ControlsTest::uncheckingLeavesTheOthersAlone() {
    const auto buttons = actionButtons();
    // After index 2 is checked, index 0 is already unchecked, so unchecking it changes nothing and
    // Move stays selected.
    buttons[2]->setCheckedState(true);
    buttons[0]->setCheckedState(false);
    QCOMPARE(window_->logic().selectedAction(), vantrel::settings::ProcessingAction::Move);
    buttons[2]->setCheckedState(false);
    // Unchecking the only checked button by code leaves no selection, which selectedAction reports
    // as std::nullopt.
    QCOMPARE(window_->logic().selectedAction(), std::nullopt);
    for (auto* button : buttons) {
        QVERIFY(!button->isChecked());
    }
    // From none, checking one still unchecks nothing else and leaves exactly one.
    buttons[1]->setCheckedState(true);
    QCOMPARE(window_->logic().selectedAction(), vantrel::settings::ProcessingAction::ConvertMove);
}

// Neither a click nor Space on the checked button may uncheck it. Only code, through
// setCheckedState(false), can leave the group empty.
void ControlsTest::userCannotClearTheSelection() {
    auto* checked = window_->RadButCopySreenshots;
    checked->setCheckedState(true);
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, inWindow(checked, QPoint(6, 8)));
    QVERIFY(checked->isChecked());
    checked->setFocus(Qt::TabFocusReason);
    QTest::keyClick(checked, Qt::Key_Space);
    QVERIFY(checked->isChecked());
}

// Columns: the label's object name, the mouse button used, whether the pointer moves off the label
// before release, and whether a URL is expected to open.
void ControlsTest::linkOpensOnlyOnLeftReleaseOver_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releaseOutside");
    QTest::addColumn<bool>("opens");
    QTest::newRow("mail: left click opens") << "WEBLabel1" << Qt::LeftButton << false << true;
    QTest::newRow("web: left click opens") << "WEBLabel2" << Qt::LeftButton << false << true;
    QTest::newRow("moved off before release") << "WEBLabel2" << Qt::LeftButton << true << false;
    QTest::newRow("right button opens nothing") << "WEBLabel1" << Qt::RightButton << false << false;
}

void ControlsTest::linkOpensOnlyOnLeftReleaseOver() {
    QFETCH(QString, link);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releaseOutside);
    QFETCH(bool, opens);

    QList<QUrl> opened;
    // Each URL the window would open is collected here instead, so the test can compare it.
    window_->setUrlOpener([&opened](const QUrl& url) { opened << url; });
    auto* label = window_->findChild<vantrel::window::qt::LinkLabel*>(link);
    QVERIFY(label);

    QWindow* handle = window_->windowHandle();
    const QPoint over = inWindow(label, label->rect().center());
    // Eight pixels below the label's bottom edge, and so outside its rectangle.
    const QPoint off = inWindow(label, QPoint(label->width() / 2, label->height() + 8));
    QTest::mousePress(handle, button, {}, over);
    if (releaseOutside) {
        QTest::mouseMove(handle, off);
    }
    QTest::mouseRelease(handle, button, {}, releaseOutside ? off : over);

    // Either exactly one URL, equal to the label's own address, or none.
    QCOMPARE(opened, opens ? QList<QUrl>{QUrl(label->address())} : QList<QUrl>{});
    // No override cursor may remain set after the release, in any row.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
