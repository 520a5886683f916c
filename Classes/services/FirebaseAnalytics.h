// The analytics back-end that reaches Firebase: each call becomes one Firebase analytics event.
// When the Firebase app could not be made, every operation does nothing. Engine thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "firebase/analytics/Analytics.h"
#include "qv/firebase/analytics/Bridge.h"
#include "services/AnalyticsInterface.h"

namespace fortara {

class FirebaseAnalytics : public AnalyticsInterface {
public:
    // Starts analytics through the bridge (collection on, a session timeout of 5000 ms).
    FirebaseAnalytics();
    // The bridge goes last and terminates analytics when it was started.
    ~FirebaseAnalytics() override;
    FirebaseAnalytics(const FirebaseAnalytics&) = delete;
    FirebaseAnalytics& operator=(const FirebaseAnalytics&) = delete;

    // "screen" with "name".
    void trackScreen(const std::string& name) const override;
    // category_action_label with the three texts and "value" as text with six decimals.
    void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                    float value) const override;
    // Named by the bundle's action text: every pair as a text parameter named by its key, in
    // order, then "value" as a number.
    void trackEvent(const Bundle& bundle) override;
    void trackGameStart(const std::string& type, const std::string& difficulty) const override;
    // The rank in decimal, with its sign.
    void trackGameEnd(const std::string& type, const std::string& difficulty,
                      std::int32_t rank) const override;
    // The name alone, without parameters.
    void trackConversion(const std::string& name) const override;
    void setUserProperty(const std::string& name, const std::string& value) const override;

    // The key's parameter name; empty for key 18 and for any value above the table.
    static std::string getParamName(config::analytics::defaultvalue::KEYS key);
    // Refills the parameter list and the name and value lists it points into from the bundle.
    void buildParameter(const Bundle& bundle);

private:
    bool initialized_ = false;
    std::unique_ptr<qv::firebase::analytics::Bridge> bridge_;
    // The last bundle event's parameters; each text parameter points into the two lists below,
    // which are complete before the first parameter is made and stay unchanged until the next
    // bundle event.
    std::vector<::firebase::analytics::Parameter> parameters_;
    std::vector<std::string> parameterNames_;
    std::vector<std::string> parameterValues_;
};

}  // namespace fortara
