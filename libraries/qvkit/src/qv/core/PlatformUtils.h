// Questions to the app's Java part about the device and the app, and requests to it (open
// an app, compose a mail, the instant app's install prompt). Each is one synchronous bridge
// call on the calling thread; the device id comes later through a one-shot reply tag.
// Texts handed in must be valid UTF-8 (std::range_error otherwise).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {
namespace core {

// Screen safe-area insets in the Java side's units, passed through unchanged.
struct SafeInset {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
};

std::string getVersionName();
// The version code in decimal, as the Java side wrote it.
std::string getVersionCode();
bool isApplicationInstalled(const std::string& applicationId);
bool openApplication(const std::string& applicationId);
bool sendMail(const std::string& recipient, const std::string& subject, const std::string& body);
bool isTablet();
bool testConnection();
// The callback receives the device id on the Java thread that delivers it.
void getDeviceId(const std::function<void(const std::string& deviceId)>& callback);
bool isInstantApp();
void showInstallPrompt(const std::string& url, const std::string& referrer);
std::string getApplicationName();
// Zero insets, with an error line, when the reply is not an object of four integers.
SafeInset getSafeInset();

}  // namespace core
}  // namespace qv
