// Dialog layouts in the units of their font: a larger desktop font grows a layout with its text, a layout too
// large for the screen grows only as far as the screen allows with its font made smaller, and the drawn places are
// kept so that a page can take its sheet's scale exactly.
#include "platform/window/Application.h"
#include "platform/window/DialogLayouts.h"
#include "platform/window/DialogScale.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr int kLayout = 64101;

// Drawn for the 9-point font: a label that just holds its text there, an edit in a group box, a combo box.
void BuildLayout(QDialog* d) {
    d->resize(300, 200);
    auto* label = new QLabel(QStringLiteral("Starting day of tax period (MM/DD)"), d);
    label->setObjectName("id101");
    label->setGeometry(10, 10, QFontMetrics(d->font()).horizontalAdvance(label->text()) + 4, 20);
    auto* box = new QGroupBox(QStringLiteral("Units"), d);
    box->setObjectName("id102");
    box->setGeometry(10, 40, 200, 100);
    auto* inner = new QLabel(QStringLiteral("Miles"), box);
    inner->setObjectName("id103");
    inner->setGeometry(10, 30, 100, 20);
    auto* combo = new QComboBox(d);
    combo->setObjectName("id104");
    combo->setGeometry(10, 150, 150, 24);
}

// The application's font at this point size while it lives.
class AppFont {
public:
    explicit AppFont(int points) : saved_(QApplication::font()) {
        QFont font = saved_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~AppFont() { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

class DialogScaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Application::Ensure();
        RegisterDialogLayout(kLayout, BuildLayout);
    }
};

TEST_F(DialogScaleTest, TheDrawnFontKeepsTheLayoutAsDrawnAndALargerOneGrowsItWithItsText) {
    EXPECT_EQ(FontScale(QApplication::font()), (LayoutScale{1, 1, 1})) << "the 9-point font the layouts were drawn for";
    QFont small = QApplication::font();
    small.setPointSize(7);
    EXPECT_EQ(FontScale(small), (LayoutScale{1, 1, 1})) << "never made smaller";
    QFont large = QApplication::font();
    large.setPointSize(18);
    const LayoutScale twice = FontScale(large);
    EXPECT_NEAR(twice.x, 2.0, 0.15);
    EXPECT_NEAR(twice.y, 2.0, 0.15);

    {
        QDialog drawn;
        ASSERT_TRUE(ApplyDialogLayout(kLayout, &drawn));
        EXPECT_EQ(drawn.size(), QSize(300, 200));
        EXPECT_EQ(drawn.findChild<QLabel*>("id103")->geometry(), QRect(10, 30, 100, 20));
        EXPECT_EQ(LayoutScaleOf(&drawn), (LayoutScale{1, 1, 1}));
    }
    const int drawnWidth = [] {
        QDialog drawn;
        ApplyDialogLayout(kLayout, &drawn);
        return drawn.findChild<QLabel*>("id101")->width();
    }();
    for (int points : {12, 14, 16}) {
        SCOPED_TRACE(points);
        AppFont font(points);
        QDialog dialog;
        ASSERT_TRUE(ApplyDialogLayout(kLayout, &dialog));
        const LayoutScale scale = LayoutScaleOf(&dialog);
        EXPECT_GT(scale.x, 1.2);
        EXPECT_EQ(scale.font, 1) << "the small layout fits the screen";
        auto* label = dialog.findChild<QLabel*>("id101");
        EXPECT_GT(label->width(), drawnWidth);
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << "not cut";
        EXPECT_EQ(dialog.width(), qRound(300 * scale.x));
        // A control inside a group box keeps its place in the box.
        EXPECT_EQ(dialog.findChild<QLabel*>("id103")->geometry().topLeft(),
                  QPoint(qRound(10 * scale.x), qRound(30 * scale.y)));
    }
}

TEST_F(DialogScaleTest, ALayoutTooLargeForItsScreenFitsWithItsFontMadeSmaller) {
    const struct {
        QSize drawn;
        LayoutScale wanted;
        QRect area;
        LayoutScale fitted;
    } cases[] = {
        {{600, 400}, {1.5, 1.5, 1}, {0, 0, 1000, 1000}, {1.5, 1.5, 1}},         // room enough
        {{600, 400}, {1.5, 1.5, 1}, {0, 0, 1200, 500}, {1.25, 1.25, 1.25 / 1.5}}, // too tall
        {{600, 400}, {1.5, 1.2, 1}, {0, 0, 750, 1000}, {1.25, 1.0, 1.0 / 1.2}},  // too wide
        {{600, 400}, {1.5, 1.5, 1}, {0, 0, 500, 300}, {1, 1, 1 / 1.5}},          // not even the drawn size fits
        {{600, 400}, {1, 1, 1}, {0, 0, 500, 300}, {1, 1, 1}},                    // the drawn font: as drawn
    };
    for (const auto& c : cases) {
        const LayoutScale fitted = FitScale(c.drawn, c.wanted, c.area);
        EXPECT_NEAR(fitted.x, c.fitted.x, 1e-9) << c.area.width() << "x" << c.area.height();
        EXPECT_NEAR(fitted.y, c.fitted.y, 1e-9) << c.area.width() << "x" << c.area.height();
        EXPECT_NEAR(fitted.font, c.fitted.font, 1e-9) << c.area.width() << "x" << c.area.height();
    }

    // A font that would make the layout larger than the screen: the dialog fits the screen's free area and its
    // smaller font still shows the label's text whole.
    AppFont font(80);
    QDialog dialog;
    ASSERT_TRUE(ApplyDialogLayout(kLayout, &dialog));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LT(LayoutScaleOf(&dialog).font, 1);
    EXPECT_LE(dialog.width(), area.width());
    EXPECT_LE(dialog.height(), area.height());
    EXPECT_LT(dialog.font().pointSizeF(), 80);
    auto* label = dialog.findChild<QLabel*>("id101");
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
}

TEST_F(DialogScaleTest, AScaleGivenAgainStartsFromTheDrawnPlaces) {
    QDialog dialog;
    ASSERT_TRUE(ApplyDialogLayout(kLayout, &dialog));
    auto* combo = dialog.findChild<QComboBox*>("id104");
    const QRect drawn = combo->geometry();
    ScaleDialogLayout(&dialog, {1.37, 1.6, 0.8});
    EXPECT_EQ(combo->geometry(), QRect(14, 240, 205, 38)); // both edges scaled: 10..160 by 1.37, 150..174 by 1.6
    EXPECT_EQ(dialog.size(), QSize(411, 320));
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_SetFont));
    EXPECT_NEAR(dialog.font().pointSizeF(), QApplication::font().pointSizeF() * 0.8, 0.01);
    // Back to the drawn scale: exactly the drawn places, the font the dialog inherits.
    ScaleDialogLayout(&dialog, {});
    EXPECT_EQ(combo->geometry(), drawn);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    EXPECT_EQ(dialog.font(), QApplication::font());
    EXPECT_EQ(LayoutScaleOf(&dialog), (LayoutScale{1, 1, 1}));
}

} // namespace
