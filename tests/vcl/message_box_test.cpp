/*
 * Tests ErrorBox through test::MessageBoxCatcher, which records each box shown as a SeenMessageBox
 * with its text, title, icon, buttons, modality, owner and stay-on-top flag. The first test fixes
 * the box's look and modality. The second shows the box gets stay-on-top when a stay-on-top window
 * is visible.
 */
#include "message_box.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "modal_helpers.h"

namespace qv::vcl {
namespace {

TEST(ErrorBox, CriticalIconOneOkButtonTitleQuorvelaOwnedAndApplicationModal) {
  QWidget owner;
  bool ownerBlocked = false;
  test::MessageBoxCatcher catcher([&](QMessageBox*) { ownerBlocked = !owner.isEnabled() || owner.isHidden(); });
  ErrorBox(&owner, QString::fromUtf8("Erro na exibição do tópico."));
  ASSERT_EQ(catcher.Seen().size(), 1u);
  const test::SeenMessageBox& seen = catcher.Seen()[0];
  EXPECT_EQ(seen.text, QString::fromUtf8("Erro na exibição do tópico."));
  EXPECT_EQ(seen.title, "Quorvela");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_EQ(seen.owner, &owner);
  EXPECT_FALSE(seen.staysOnTop);
}

// At start-up the splash stays above every window; the box must not open behind it.
TEST(ErrorBox, OpensAboveAVisibleStayOnTopWindow) {
  // Parentless and shown, so it is a visible top-level window carrying the hint ErrorBox must
  // notice.
  QWidget splash(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  splash.show();
  QWidget owner;
  test::MessageBoxCatcher catcher;
  ErrorBox(&owner, "x");
  ASSERT_EQ(catcher.Seen().size(), 1u);
  EXPECT_TRUE(catcher.Seen()[0].staysOnTop);
}

}  // namespace
}  // namespace qv::vcl
