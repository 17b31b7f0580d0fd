// One main for every test program: a Qt application object exists for the
// whole run (sockets, timers and widgets need one), and nothing needs a display.
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with the application's dialog services as new.
class FreshUiServices : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { orvane::test::testApp().ResetUi(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orvane::test::TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUiServices);
    return RUN_ALL_TESTS();
}
