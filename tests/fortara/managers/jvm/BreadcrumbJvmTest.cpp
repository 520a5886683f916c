// The call-site helpers through the real bridge: the edition question on every call and the
// compiler's signature forms.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "android/jvm/JavaTestControl.h"
#include "managers/Breadcrumb.h"
#include "managers/CrashlyticsAgent.h"
#include "qv/core/Assert.h"

namespace fortara {

// Writers of each signature form; the names are the probe's own so they meet no game class.
void writeProbeBreadcrumb(int level) {
    FORTARA_BREADCRUMB();
    FORTARA_BREADCRUMB_DETAIL("level %d", level);
}

class BreadcrumbProbe {
public:
    explicit BreadcrumbProbe(const char* name) { FORTARA_BREADCRUMB_DETAIL("%s", name); }
    virtual ~BreadcrumbProbe() = default;
    void save() const { FORTARA_BREADCRUMB(); }
    virtual void resume() { FORTARA_BREADCRUMB(); }
    static int failLine() {
        const int line = __LINE__ + 2;
        QV_ASSERT_FAILED();
        FORTARA_CRASH_ERROR_LINE();
        return line;
    }
};

}  // namespace fortara

namespace {

using android::JavaTestControl;
using Lines = std::vector<std::string>;

class BreadcrumbJvmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fortara::CrashlyticsAgent::getInstance().isInitialized()) {
            fortara::CrashlyticsAgent::getInstance().initialize();
        }
    }
    void SetUp() override { JavaTestControl::reset(); }
    void TearDown() override { JavaTestControl::reset(); }
};

TEST_F(BreadcrumbJvmTest, SignaturesInTheCompilersPrettyForm) {
    fortara::writeProbeBreadcrumb(3);
    fortara::BreadcrumbProbe probe("tank \xC3\xA9");
    probe.save();
    probe.resume();
    const int line = fortara::BreadcrumbProbe::failLine();
    EXPECT_EQ(
        JavaTestControl::crashLogLines(),
        (Lines{
            "void fortara::writeProbeBreadcrumb(int)",
            "void fortara::writeProbeBreadcrumb(int): level 3",
            "fortara::BreadcrumbProbe::BreadcrumbProbe(const char*): tank \xC3\xA9",
            "void fortara::BreadcrumbProbe::save() const",
            "virtual void fortara::BreadcrumbProbe::resume()",
            std::string("file: ") + __FILE__ +
                " function: static int fortara::BreadcrumbProbe::failLine() line:" + std::to_string(line),
        }));
}

TEST_F(BreadcrumbJvmTest, TheEditionIsAskedOnEveryCall) {
    // The instant-app edition as the device profile tells it: no line at all.
    JavaTestControl::deviceProfile(R"({"instant_app": true})");
    fortara::writeProbeBreadcrumb(1);
    fortara::BreadcrumbProbe::failLine();
    EXPECT_TRUE(JavaTestControl::crashLogLines().empty());

    // Switching the answer between two calls switches the outcome.
    const struct {
        const char* answer;
        bool written;
    } editions[] = {{"false", true}, {"true", false}, {"false", true}, {"True", true}};
    std::size_t expected = 0;
    for (const auto& e : editions) {
        JavaTestControl::answer("Utils_isInstantApp", e.answer);
        fortara::writeProbeBreadcrumb(2);
        fortara::BreadcrumbProbe::failLine();
        expected += e.written ? 3 : 0;
        EXPECT_EQ(JavaTestControl::crashLogLines().size(), expected) << "answer \"" << e.answer << "\"";
    }
    EXPECT_EQ(JavaTestControl::received("Utils_isInstantApp").size(), 3u * std::size(editions))
        << "one question per line";
}

}  // namespace
