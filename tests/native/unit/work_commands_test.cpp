// The task browser's commands against a fake window layer: sessions and their hooks,
// observing and navigating, the page-script bridge, and the approval of actions.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "support/call.hpp"
#include "support/test_app.hpp"
#include "vebowork/bridge.hpp"
#include "vebowork/work_commands.hpp"
#include "vebowork/work_hooks.hpp"
#include "vebowork/work_state.hpp"

using namespace vebo;
using vebo::call;

namespace {

// What the fake page was asked: the four arguments of the page-script call.
struct PageCall {
    std::string label;
    std::string action;
    // For a click or fill, an object with the page's fingerprint under "f" and the element's key
    // under "k"; null when the page is only observed.
    json expected;
    // The element's position in the observation, or null when the call concerns no element.
    json target;
    std::string value;
};

// Recovers the arguments from the finished script. It takes what stands between the last marker
// and the closing ");})()" and puts brackets round it, so that ("observe",null,null,"") is parsed
// as the array ["observe",null,null,""].
PageCall parse_call(const std::string& label, const std::string& text) {
    const std::string marker = ";return _veboworkJSON(";
    // Searching from the end finds the call itself even if the script's own code holds the same
    // text earlier.
    auto start = text.rfind(marker) + marker.size();
    auto args = json::parse("[" + text.substr(start, text.size() - start - std::string(");})()").size()) + "]");
    return {label, args[0].get<std::string>(), args[1], args[2], args[3].get<std::string>()};
}

// A form of -1 means the element belongs to none. The id is a placeholder that observation()
// replaces, and the key is built from tag and address so that a test can predict it.
json element(const std::string& tag, const std::string& href = "", json form = -1) {
    return {{"id", 0}, {"tag", tag}, {"label", tag + " label"}, {"href", href}, {"form", form}, {"key", "k-" + tag + href}};
}

json observation(const std::string& url, json elements = json::array(), json forms = json::array(), bool payment = false) {
    // An element's id is its position in the list, which is also the number that work_prepare
    // takes as its target.
    for (std::size_t i = 0; i < elements.size(); ++i) elements[i]["id"] = i;
    // The fingerprint is derived from the address, so a test can tell which page a kept
    // observation describes.
    return {{"url", url}, {"title", "t"}, {"text", ""}, {"elements", elements}, {"forms", forms},
            {"payment", payment}, {"hiddenSecrets", 0}, {"scroll", json::object()}, {"fingerprint", "fp:" + url}};
}

// A window layer with one page per window. Page-script answers arrive on another thread,
// as they do from the main loop.
class FakeBrowser {
public:
    struct Window {
        // The hooks handed over at build time; the fake calls them to report events, as the window
        // layer would.
        TaskWindowHooks hooks;
        std::string url;
    };

    // Puts the fake's functions into the app's window layer and replaces the clock, the sleep and
    // the answer wait in WorkState. The state must therefore be managed by the app before the fake
    // is made. The functions hold a pointer to the fake, so it must live as long as they can be
    // called.
    explicit FakeBrowser(App& app) : app_(app) {
        auto& windows = app.task_windows;
        windows.build_window = [this](const TaskWindowSpec& spec, TaskWindowHooks hooks) -> Status {
            // Called with mu_ free and before the window is recorded, so a refused build leaves no
            // window behind and the callback may run commands of its own.
            if (on_build) {
                auto outcome = on_build(spec);
                if (!outcome) return outcome;
            }
            {
                std::lock_guard lock(mu_);
                last_spec = spec;
                windows_[spec.label] = Window{hooks, spec.url};
            }
            // The first page passes through the same hooks as later ones, which is why a new
            // session already has version 1 and one history entry. It runs outside the lock
            // because navigate takes mu_ itself.
            navigate(spec.label, spec.url, auto_finish);
            return std::monostate{};
        };
        windows.window_exists = [this](const std::string& label) {
            std::lock_guard lock(mu_);
            return windows_.count(label) > 0;
        };
        // Goes through destroy, so a window closed by a command reports its destruction just like
        // one closed by hand. An unknown label is no error.
        windows.close_window = [this](const std::string& label) -> Status {
            destroy(label);
            return std::monostate{};
        };
        windows.focus_window = [this](const std::string& label) {
            std::lock_guard lock(mu_);
            focused.push_back(label);
        };
        windows.run_page_script = [this](const std::string& label, const std::string& text,
                                         std::function<void(std::string)> done) -> Status {
            PageCall c = parse_call(label, text);
            {
                // Recorded before an answer is attempted, so calls that are never answered are
                // counted too.
                std::lock_guard lock(mu_);
                calls.push_back(c);
            }
            // Keeps the callback and says nothing, so the caller runs into its time limit;
            // release_held delivers the answer later.
            if (answer_hold) {
                std::lock_guard lock(mu_);
                held_ = std::move(done);
                return std::monostate{};
            }
            app_.runtime().spawn([this, c, done = std::move(done)] {
                // A test's answer function decides the reply when set, and an empty optional from
                // it means that the page stays silent. Otherwise the default answer is sent.
                auto text = answer ? answer(c) : std::optional<std::string>(json(default_answer(c)).dump());
                if (text) done(*text);
            });
            return std::monostate{};
        };
        windows.post_page_script = [this](const std::string& label, const std::string& text) -> Status {
            {
                std::lock_guard lock(mu_);
                posted.push_back(label + ":" + text);
            }
            // Stands in for the effect of "history.back()": when back_to is set, the posted script
            // moves the window there at once.
            if (!back_to.empty()) navigate(label, back_to);
            return std::monostate{};
        };
        auto& host = app.state<WorkState>().host;
        // Time moves only through advance(), so a limit of 900 seconds can be crossed without
        // waiting.
        host.now = [this] {
            std::lock_guard lock(mu_);
            return now_;
        };
        // Returns at once and only adds up the requested time, which lets the tests compare total
        // waits exactly.
        host.sleep = [this](std::chrono::milliseconds d) {
            std::lock_guard lock(mu_);
            slept += d;
        };
        // Short, so that the tests with a silent page don't take long.
        host.answer_wait = std::chrono::milliseconds(300);
    }

    // A navigation of the main frame as WebKit reports it; false when the hook refused.
    bool navigate(const std::string& label, const std::string& url, bool finish = true) {
        // The hooks are copied under the lock and called after it is released. They can ask for
        // the time, which takes mu_ again, and this mutex can't be locked twice by one thread.
        TaskWindowHooks hooks;
        {
            std::lock_guard lock(mu_);
            auto it = windows_.find(label);
            if (it == windows_.end()) return false;
            hooks = it->second.hooks;
        }
        // The order matters: permission comes first, then the start of loading, the change of
        // page, and last the end of loading. A refusal stops here, so the window keeps its address
        // and no later hook runs.
        if (!hooks.navigation(url)) return false;
        hooks.page_load(false);
        hooks.page_changed(url, false);
        {
            std::lock_guard lock(mu_);
            windows_[label].url = url;
        }
        // Without this step the page stays in the loading state until a test reports the end
        // itself.
        if (finish) hooks.page_load(true);
        return true;
    }

    void destroy(const std::string& label) {
        TaskWindowHooks hooks;
        {
            std::lock_guard lock(mu_);
            auto it = windows_.find(label);
            if (it == windows_.end()) return;
            hooks = it->second.hooks;
            // Erased before the hook runs, so window_exists already answers no by then. A second
            // call finds nothing, and closed lists each window once.
            windows_.erase(it);
            closed.push_back(label);
        }
        hooks.destroyed();
    }

    // The window vanishes before its destruction is reported.
    void forget(const std::string& label) {
        // Neither the destroyed hook nor the closed list is touched, so the session still holds
        // its slot while window_exists says that the window is gone.
        std::lock_guard lock(mu_);
        windows_.erase(label);
    }

    void advance(std::chrono::seconds d) {
        std::lock_guard lock(mu_);
        now_ += d;
    }

    void release_held(std::string text) {
        std::function<void(std::string)> done;
        {
            std::lock_guard lock(mu_);
            // Taken out under the lock but called after it, so that the receiver may use the fake
            // again.
            done = std::move(held_);
        }
        if (done) done(std::move(text));
    }

    TaskWindowHooks hooks_of(const std::string& label) {
        std::lock_guard lock(mu_);
        return windows_.at(label).hooks;
    }

    // The current page of each window with the elements given here.
    json default_answer(const PageCall& c) {
        // A click or fill is simply confirmed. The other actions, observing and scrolling, get an
        // observation of the address the window is at.
        if (c.action == "click" || c.action == "fill") return {{"ok", true}};
        std::lock_guard lock(mu_);
        return observation(windows_[c.label].url, elements);
    }

    std::function<Status(const TaskWindowSpec&)> on_build;
    // When unset, default_answer is used; returning nullopt leaves the call unanswered.
    std::function<std::optional<std::string>(const PageCall&)> answer;
    // Concerns only the first page of a new window. Later calls of navigate have their own finish
    // argument, which defaults to true.
    bool auto_finish = true;
    bool answer_hold = false;
    std::string back_to;  // where "history.back()" leads
    json elements = json::array();
    std::optional<TaskWindowSpec> last_spec;
    std::vector<PageCall> calls;
    // Each posted entry is the window's label, a colon and the script text.
    std::vector<std::string> closed, focused, posted;
    // The sum of requested sleeps, not time that really passed.
    std::chrono::milliseconds slept{0};

private:
    App& app_;
    std::mutex mu_;
    std::map<std::string, Window> windows_;
    std::function<void(std::string)> held_;
    WorkClock::time_point now_{};
};

class Work : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = vebo::make_test_app();
        // Must come before the fake, whose constructor looks this state up.
        app_->manage(std::make_shared<WorkState>());
        browser_ = std::make_unique<FakeBrowser>(*app_);
    }
    void TearDown() override {
        // Stopping closes the window through the fake, so the fake must still be there; only then
        // is it released.
        call(*app_, "work_stop", json::object());
        browser_.reset();
    }

    App& app() { return *app_; }
    FakeBrowser& browser() { return *browser_; }

    // The id returned is also the window's label. A failed start is recorded without ending the
    // test, and an empty id is returned.
    std::string start(const std::string& url = "https://shop.example/", json sites = json::array()) {
        auto a = call(app(), "work_start", {{"url", url}, {"sites", sites}});
        EXPECT_TRUE(a.ok) << a.error;
        return a.ok ? a.value.get<std::string>() : std::string();
    }

    template <class F>
    void with_session(F inspect) {
        // The lock is held while inspect runs, so inspect should keep to the session it is given.
        // A failed ASSERT in here leaves this helper only; the test body goes on.
        auto lock = lock_work(app().state<WorkState>());
        ASSERT_TRUE(lock.ok());
        ASSERT_TRUE(lock->slot().has_value());
        inspect(*lock->slot());
    }

    bool slot_empty() {
        auto lock = lock_work(app().state<WorkState>());
        return !lock->slot().has_value();
    }

    vebo::Answer observe(const std::string& id) { return call(app(), "work_observe", {{"id", id}}); }
    vebo::Answer prepare(const std::string& id, const std::string& action, std::uint64_t target,
                                  json value = nullptr) {
        // The target is an index into the last kept observation, and a null value stands for no
        // text.
        return call(app(), "work_prepare", {{"id", id}, {"action", action}, {"target", target}, {"value", value}});
    }
    vebo::Answer decide(const std::string& id, std::uint64_t ticket, bool approve) {
        return call(app(), "work_decide", {{"id", id}, {"ticket", ticket}, {"approve", approve}});
    }

    std::unique_ptr<App> app_;
    std::unique_ptr<FakeBrowser> browser_;
};

// ---- Sessions --------------------------------------------------------------------------

TEST_F(Work, OnlyTheMainWindowDrivesTheTaskBrowser) {
    // No session is running and the ids are made up, yet the error speaks of the window, so the
    // caller is checked before anything else. The label is compared exactly: "Main" is refused.
    const std::pair<const char*, json> commands[] = {
        {"work_start", {{"url", "https://a.example/"}, {"sites", json::array()}}},
        {"work_observe", {{"id", "work-1"}}},
        {"work_navigate", {{"id", "work-1"}, {"kind", "back"}}},
        {"work_prepare", {{"id", "work-1"}, {"action", "click"}, {"target", 0}}},
        {"work_decide", {{"id", "work-1"}, {"ticket", 1}, {"approve", true}}},
        {"work_stop", json::object()},
    };
    for (const auto& [name, args] : commands) {
        for (const char* label : {"settings", "Main", ""}) {
            auto a = call(app(), name, args, label);
            EXPECT_EQ(a.error, "Apenas a janela principal pode controlar o VeboWork.") << name << " from " << label;
        }
    }
    EXPECT_TRUE(slot_empty());
}

TEST_F(Work, StartRefusesBadAddressesBeforeDrawingANumber) {
    const std::string eight[] = {"https://s1.example", "https://s2.example", "https://s3.example", "https://s4.example",
                                 "https://s5.example", "https://s6.example", "https://s7.example", "https://s8.example"};
    json nine = json(std::vector<std::string>(std::begin(eight), std::end(eight)));
    // One site over the limit of eight. The start address isn't counted, as the next test opens
    // with eight sites besides its own.
    nine.push_back("https://s9.example");
    struct Row {
        const char* url;
        json sites;
        const char* error;
    };
    const Row rows[] = {
        {"http://shop.example/", json::array(), "Usa um site público HTTPS, sem credenciais ou portas alternativas."},
        {"shop.example", json::array(), "URL inválido."},
        {"https://shop.example/", nine, "Escolhe até oito sites por tarefa."},
        {"https://shop.example/", {"https://ok.example", "https://localhost", "bad"},
         "Usa um site público HTTPS, sem credenciais ou portas alternativas."},
        {"https://shop.example/", {"pay.example"}, "URL inválido."},
    };
    for (const auto& row : rows) {
        // NEXT supplies the session numbers; it must stay unchanged when an address is refused.
        const auto before = NEXT.load();
        auto a = call(app(), "work_start", {{"url", row.url}, {"sites", row.sites}});
        EXPECT_EQ(a.error, row.error) << row.url << " " << row.sites.dump();
        EXPECT_EQ(NEXT.load(), before);
    }
    EXPECT_TRUE(slot_empty());
}

TEST_F(Work, StartOpensTheWindowWithTheAllowedOrigins) {
    const auto before = NEXT.load();
    auto id = start("https://Shop.example:443/p?q=1",
                    {"https://b.example/x", "https://a.example", "https://b.example/y", "https://s4.example",
                     "https://s5.example", "https://s6.example", "https://s7.example", "https://s8.example"});
    // The session takes the value NEXT had before the call.
    EXPECT_EQ(id, "work-" + std::to_string(before));
    ASSERT_TRUE(browser().last_spec);
    // The address is normalized: the host is in lower case and 443, the default port of HTTPS, is
    // dropped.
    EXPECT_EQ(browser().last_spec->url, "https://shop.example/p?q=1");
    EXPECT_EQ(browser().last_spec->title, "VeboWork · Browser da tarefa");
    EXPECT_EQ(browser().last_spec->width, 1100);
    EXPECT_EQ(browser().last_spec->height, 760);
    with_session([&](Session& s) {
        // Paths are cut down to origins, the given order is kept, and the repeated b.example stays
        // in twice. The start page's origin comes last, so eight sites make nine entries.
        EXPECT_EQ(s.allowed_origins,
                  (std::vector<std::string>{"https://b.example", "https://a.example", "https://b.example",
                                            "https://s4.example", "https://s5.example", "https://s6.example",
                                            "https://s7.example", "https://s8.example", "https://shop.example"}));
        EXPECT_EQ(s.version, 1u);
        EXPECT_EQ(s.history, std::vector<std::string>{"https://shop.example/p?q=1"});
        EXPECT_TRUE(s.loaded);
        EXPECT_FALSE(s.busy);
    });
    auto second = call(app(), "work_stop", {{"id", id}});
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.value, json(nullptr));
    id = start("https://a.example/", {"https://a.example/other"});
    // The start page's origin isn't added again when a given site already covers it.
    with_session([&](Session& s) { EXPECT_EQ(s.allowed_origins, std::vector<std::string>{"https://a.example"}); });
}

TEST_F(Work, OneSessionAtATimeEvenWhenExpired) {
    auto id = start();
    // Far past the 900 seconds a session lasts: an expired session still holds the slot until it
    // is stopped.
    browser().advance(std::chrono::seconds(5000));
    const auto before = NEXT.load();
    auto again = call(app(), "work_start", {{"url", "https://other.example/"}, {"sites", json::array()}});
    EXPECT_EQ(again.error, "Termina a sessão anterior primeiro.");
    EXPECT_EQ(NEXT.load(), before + 1);  // the refused call still spends its number
    with_session([&](Session& s) { EXPECT_EQ(s.window_label, id); });
}

TEST_F(Work, SessionExpiresAfter900SecondsButCanStillBeStopped) {
    auto id = start();
    // The limit is inclusive: at 900 seconds the session is live, at 901 it has expired.
    browser().advance(std::chrono::seconds(900));
    EXPECT_TRUE(observe(id).ok) << "exactly 900 s is still live";
    browser().advance(std::chrono::seconds(1));
    const char* expired = "Sessão expirada. Inicia outra tarefa.";
    EXPECT_EQ(observe(id).error, expired);
    EXPECT_EQ(call(app(), "work_navigate", {{"id", id}, {"kind", "scroll-down"}}).error, expired);
    EXPECT_EQ(prepare(id, "click", 0).error, expired);
    // Ticket 1 doesn't belong to a pending action, but the expiry is checked first and decides the
    // error.
    EXPECT_EQ(decide(id, 1, true).error, expired);
    // The hook refuses an expired session as well, so the window can't move on even to an allowed
    // site.
    EXPECT_FALSE(browser().navigate(id, "https://shop.example/next"));
    EXPECT_TRUE(call(app(), "work_stop", {{"id", id}}).ok);
    EXPECT_EQ(browser().closed, std::vector<std::string>{id});
    EXPECT_TRUE(slot_empty());
}

TEST_F(Work, StopEndsOnlyTheNamedSession) {
    // Stopping without a session is a success with a null value, and so is naming a session that
    // isn't the running one.
    auto none = call(app(), "work_stop", {{"id", nullptr}});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.value, json(nullptr));
    auto id = start();
    auto other = call(app(), "work_stop", {{"id", "work-999999"}});
    ASSERT_TRUE(other.ok);
    EXPECT_FALSE(slot_empty());
    EXPECT_TRUE(browser().closed.empty());
    // Without an id, the call ends whichever session is running.
    ASSERT_TRUE(call(app(), "work_stop", json::object()).ok);
    EXPECT_EQ(browser().closed, std::vector<std::string>{id});
    EXPECT_EQ(observe(id).error, "Sessão terminada.");
}

TEST_F(Work, AFailedBuildClearsOnlyItsOwnSession) {
    browser().on_build = [this](const TaskWindowSpec&) -> Status {
        // Meanwhile the first session was stopped and another took the slot.
        auto lock = lock_work(app().state<WorkState>());
        Session s;
        s.window_label = "work-other";
        s.started = app().state<WorkState>().host.now();
        lock->slot() = s;
        return Err{"Failed to create the window"};
    };
    auto a = call(app(), "work_start", {{"url", "https://shop.example/"}, {"sites", json::array()}});
    EXPECT_EQ(a.error, "Failed to create the window");
    // The cleanup after a failed build must compare labels; clearing the slot outright would end a
    // session that isn't its own.
    with_session([](Session& s) { EXPECT_EQ(s.window_label, "work-other"); });

    browser().on_build = [](const TaskWindowSpec&) -> Status { return Err{"no display"}; };
    call(app(), "work_stop", json::object());
    EXPECT_EQ(call(app(), "work_start", {{"url", "https://shop.example/"}, {"sites", json::array()}}).error,
              "no display");
    EXPECT_TRUE(slot_empty());
}

TEST_F(Work, StopDuringTheBuildClosesTheNewWindow) {
    browser().on_build = [this](const TaskWindowSpec&) -> Status {
        // The slot is emptied before the fake has recorded the window, so this stop has nothing to
        // close.
        EXPECT_TRUE(work_stop(app(), Caller{"main"}, std::nullopt).ok());
        return std::monostate{};
    };
    auto a = call(app(), "work_start", {{"url", "https://shop.example/"}, {"sites", json::array()}});
    EXPECT_EQ(a.error, "Sessão parada.");
    // The build went through after the stop, so the one close comes from work_start, which has to
    // look at its session again afterwards. Otherwise a window without a session would stay open.
    ASSERT_EQ(browser().closed.size(), 1u);
    EXPECT_TRUE(slot_empty());
}

TEST_F(Work, NavigationHookKeepsTheWindowOnAllowedSites) {
    auto id = start("https://shop.example/", {"https://pay.example"});
    // In turn: a site that wasn't listed, an address without a host, plain HTTP on an allowed
    // host, an allowed host on another port, and a script address.
    for (const char* refused : {"https://elsewhere.example/", "about:blank", "http://shop.example/",
                                "https://shop.example:8443/", "javascript:alert(1)"}) {
        EXPECT_FALSE(browser().navigate(id, refused)) << refused;
    }
    with_session([](Session& s) {
        EXPECT_EQ(s.version, 1u);
        EXPECT_EQ(s.history.size(), 1u);
    });
    // Frames go through the same rule without changing the page.
    auto hooks = browser().hooks_of(id);
    // Calling this hook alone only asks for permission. The version and the history change when
    // the page itself is reported as changed.
    EXPECT_TRUE(hooks.navigation("https://pay.example/frame"));
    EXPECT_FALSE(hooks.navigation("https://ads.example/frame"));
    EXPECT_FALSE(hooks.new_window());
    EXPECT_FALSE(hooks.download());
    with_session([](Session& s) { EXPECT_EQ(s.version, 1u); });
    // Another window's label finds nothing.
    EXPECT_FALSE(navigation_allowed(app(), "work-0", "https://shop.example/"));
}

TEST_F(Work, HistoryKeepsTheLatestFiftyPages) {
    auto id = start("https://shop.example/0");
    // Pages 0 to 54 make 55 entries; with a limit of 50 the oldest five are dropped, so page 5 is
    // the first one left.
    for (int i = 1; i < 55; ++i) ASSERT_TRUE(browser().navigate(id, "https://shop.example/" + std::to_string(i)));
    ASSERT_TRUE(browser().navigate(id, "https://shop.example/54"));  // a reload adds nothing
    with_session([](Session& s) {
        ASSERT_EQ(s.history.size(), 50u);
        EXPECT_EQ(s.history.front(), "https://shop.example/5");
        EXPECT_EQ(s.history.back(), "https://shop.example/54");
        // One for the first page, 54 for the moves and one for the reload, which counts as a
        // change although the history ignores it.
        EXPECT_EQ(s.version, 56u);
        // Set by hand to imitate a back step. The next change of page then shortens the history
        // from 50 to 49 instead of adding an entry, and clears the flag.
        s.going_back = true;
    });
    ASSERT_TRUE(browser().navigate(id, "https://shop.example/53"));
    with_session([](Session& s) {
        EXPECT_EQ(s.history.back(), "https://shop.example/53");
        EXPECT_EQ(s.history.size(), 49u);
        EXPECT_FALSE(s.going_back);
    });
    // A same-document move keeps the page loaded.
    page_changed(app(), id, "https://shop.example/53#reviews", true);
    // The change was reported without a start of loading, so nothing would set loaded again if it
    // were cleared here.
    with_session([](Session& s) {
        EXPECT_TRUE(s.loaded);
        EXPECT_EQ(s.history.back(), "https://shop.example/53#reviews");
    });
}

TEST_F(Work, ClosingTheWindowEndsItsSessionOnly) {
    auto id = start();
    // A report about another label must leave the running session alone.
    window_destroyed(app(), "work-0");
    EXPECT_FALSE(slot_empty());
    browser().destroy(id);
    EXPECT_TRUE(slot_empty());
    EXPECT_EQ(observe(id).error, "Sessão terminada.");
}

TEST_F(Work, ABrokenLockRefusesEveryone) {
    auto id = start();
    try {
        // The lock is destroyed while an exception unwinds the stack, and this marks the state as
        // broken for good. From then on every command and the navigation hook are refused, even
        // stopping.
        WorkLock held(app().state<WorkState>());
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(observe(id).error, "Estado indisponível.");
    EXPECT_EQ(call(app(), "work_stop", json::object()).error, "Estado indisponível.");
    EXPECT_FALSE(browser().navigate(id, "https://shop.example/next"));
    app_ = vebo::make_test_app();  // the broken state goes with its app
    app_->manage(std::make_shared<WorkState>());
    // The old fake was wired into the old app, so the new app needs its own before the teardown
    // runs.
    browser_ = std::make_unique<FakeBrowser>(*app_);
}

// ---- Observing and navigating ----------------------------------------------------------

TEST_F(Work, ObserveKeepsOnlyAnswersThatDescribeTheCurrentAllowedPage) {
    auto id = start("https://shop.example/", {"https://pay.example"});
    // This good observation is the one the failing rows below must leave in place.
    auto first = observe(id);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.value["fingerprint"], "fp:https://shop.example/");
    EXPECT_EQ(browser().calls.back().action, "observe");
    EXPECT_EQ(browser().calls.back().value, "");
    EXPECT_EQ(browser().calls.back().expected, json(nullptr));
    EXPECT_EQ(browser().calls.back().target, json(nullptr));

    std::string accents;
    // Each "ã" takes two bytes in UTF-8, so 300 characters are 600 bytes. A cut made by bytes
    // would keep only 150 of them.
    for (int i = 0; i < 400; ++i) accents += "ã";
    struct Row {
        std::function<std::optional<std::string>(const PageCall&)> answer;
        std::string error;
    };
    // The order counts: the last row moves the window and so clears the kept observation, which is
    // why it must stay last. A fingerprint that isn't text means that the page isn't ready, and an
    // answer without an address counts as outside the allowed sites.
    const std::vector<Row> rows = {
        // The page script's own error, cut to 300 characters (not bytes).
        {[](const PageCall&) { return json{{"error", std::string(500, 'x')}}.dump(); }, std::string(300, 'x')},
        {[&](const PageCall&) { return json{{"error", accents}}.dump(); }, accents.substr(0, 600)},
        {[](const PageCall&) { return std::string("null"); }, "A página ainda não está pronta."},
        {[](const PageCall&) { return json{{"url", "https://shop.example/"}, {"fingerprint", 7}}.dump(); },
         "A página ainda não está pronta."},
        {[](const PageCall&) { return observation("https://evil.example/").dump(); }, "Página fora dos sites autorizados."},
        {[](const PageCall&) { return observation("about:blank").dump(); }, "Página fora dos sites autorizados."},
        {[](const PageCall&) { return json{{"fingerprint", "f"}}.dump(); }, "Página fora dos sites autorizados."},
        {[&](const PageCall&) {
             // The page changes between question and answer. The answer describes the new, allowed
             // page correctly, but it is refused because the question was put to the earlier one.
             browser().navigate(id, "https://shop.example/moved");
             return observation("https://shop.example/moved").dump();
         },
         "A página mudou. Observa novamente."},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        browser().answer = rows[i].answer;
        EXPECT_EQ(observe(id).error, rows[i].error) << "row " << i;
        if (i + 1 < rows.size()) {
            with_session([&](Session& s) {
                ASSERT_TRUE(s.observation) << "row " << i;
                EXPECT_EQ((*s.observation)["fingerprint"], "fp:https://shop.example/") << "row " << i;
            });
        }
    }
    with_session([](Session& s) { EXPECT_FALSE(s.observation) << "the navigation cleared it"; });
}

TEST_F(Work, ObserveWaitsForThePageToLoad) {
    browser().auto_finish = false;
    auto id = start();
    auto a = observe(id);
    EXPECT_EQ(a.error, "O site não acabou de carregar. Verifica o browser ou tenta novamente.");
    // 120 polls of 100 ms, that is 12 seconds, pass on the fake clock before observing gives up.
    // The page is never asked in that time.
    EXPECT_EQ(browser().slept, std::chrono::milliseconds(120 * 100));
    EXPECT_TRUE(browser().calls.empty());
}

// A page the engine could not load is no page to read: reading it names the failure, without
// asking the page, until the window moves on to another page.
TEST_F(Work, ObserveNamesAFailedLoadUntilThePageChanges) {
    browser().auto_finish = false;
    auto id = start("https://shop.example/", {"https://pay.example"});
    auto hooks = browser().hooks_of(id);
    hooks.load_failed("https://shop.example/", "Error resolving \u201cshop.example\u201d: Name or service not known");
    // The end of loading is reported after the failure as well and must not wipe it out.
    hooks.page_load(true);
    for (const char* kind : {"scroll-down", "scroll-up"}) {
        EXPECT_EQ(call(app(), "work_navigate", {{"id", id}, {"kind", kind}}).error,
                  "Não foi possível carregar a página https://shop.example/: Error resolving \u201cshop.example\u201d: Name "
                  "or service not known")
            << kind;
    }
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(observe(id).error.rfind("Não foi possível carregar a página https://shop.example/: ", 0), 0u);
    EXPECT_TRUE(browser().calls.empty());

    // auto_finish is still off, but it affects only the first page; this call reports the end of
    // loading itself.
    ASSERT_TRUE(browser().navigate(id, "https://pay.example/"));
    auto read = observe(id);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.value["fingerprint"], "fp:https://pay.example/");
}

TEST_F(Work, NavigateScrollsAndGoesBackWithinOneSite) {
    auto id = start("https://shop.example/", {"https://pay.example"});
    // Kinds are matched exactly: the capital in "Back" and the bare "scroll" are both refused.
    for (const char* kind : {"Back", "scroll", "forward"}) {
        EXPECT_EQ(call(app(), "work_navigate", {{"id", id}, {"kind", kind}}).error, "Ação não suportada.") << kind;
    }
    ASSERT_TRUE(call(app(), "work_navigate", {{"id", id}, {"kind", "scroll-up"}}).ok);
    // Scrolling is a single page action, with the direction passed as its value.
    EXPECT_EQ(browser().calls.back().action, "scroll");
    EXPECT_EQ(browser().calls.back().value, "up");
    ASSERT_TRUE(call(app(), "work_navigate", {{"id", id}, {"kind", "scroll-down"}}).ok);
    EXPECT_EQ(browser().calls.back().value, "down");

    // One page in the history: allowed, and not counted as our back step.
    ASSERT_TRUE(call(app(), "work_navigate", {{"id", id}, {"kind", "back"}}).ok);
    EXPECT_EQ(browser().posted, std::vector<std::string>{id + ":history.back()"});
    // The back step pauses for 400 ms; since this is the whole sum, the scrolls before it didn't
    // wait at all.
    EXPECT_EQ(browser().slept, std::chrono::milliseconds(400));
    // With no earlier page on record there is nothing to drop. Had the flag been set, the next
    // ordinary navigation would have been taken for a back step.
    with_session([](Session& s) { EXPECT_FALSE(s.going_back); });

    ASSERT_TRUE(browser().navigate(id, "https://pay.example/checkout"));
    ASSERT_TRUE(observe(id).ok);
    // The page before this one is on shop.example. Both sites are allowed, but a back step must
    // not cross from one to the other.
    EXPECT_EQ(call(app(), "work_navigate", {{"id", id}, {"kind", "back"}}).error,
              "Só posso voltar dentro do mesmo site. Usa um link da página.");
    with_session([](Session& s) { EXPECT_TRUE(s.observation) << "a refused back step changes nothing"; });

    ASSERT_TRUE(browser().navigate(id, "https://pay.example/done"));
    // The history is now shop, checkout, done. The page before is on the same site, so the step is
    // allowed; the fake lands on checkout and the last entry is dropped.
    browser().back_to = "https://pay.example/checkout";
    auto back = call(app(), "work_navigate", {{"id", id}, {"kind", "back"}});
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value["url"], "https://pay.example/checkout");
    with_session([](Session& s) {
        EXPECT_EQ(s.history, (std::vector<std::string>{"https://shop.example/", "https://pay.example/checkout"}));
        EXPECT_FALSE(s.going_back);
    });
}

TEST_F(Work, BrowserClosedWhenTheWindowIsGone) {
    auto id = start();
    // The session still holds its slot, so the commands have to find out from the window layer
    // that there is no window.
    browser().forget(id);
    EXPECT_EQ(observe(id).error, "Browser fechado.");
    EXPECT_EQ(call(app(), "work_navigate", {{"id", id}, {"kind", "back"}}).error, "Browser fechado.");
    EXPECT_TRUE(browser().calls.empty());
}

// ---- The page-script bridge ------------------------------------------------------------

TEST_F(Work, EvaluateLimitsTheAnswer) {
    auto id = start();
    const auto observe_call = script("observe", nullptr, nullptr, "");
    // Builds an answer of exactly the given size: 8 bytes of opening, the padding, and 2 bytes of
    // closing. For 524288 bytes the padding is 524278.
    auto sized = [](std::size_t bytes) {
        std::string text = R"({"pad":")";
        text += std::string(bytes - text.size() - 2, 'p') + "\"}";
        return text;
    };
    struct Row {
        std::optional<std::string> text;
        const char* error;  // nullptr: parsed
    };
    // The limit of 524288 bytes is inclusive. The fifth row is an object encoded as a string
    // inside another string, which is unwrapped before it is returned. The last one stays silent
    // until the wait runs out.
    const Row rows[] = {
        {sized(524288), nullptr},
        {sized(524289), "A página é demasiado grande para ler."},
        {std::string(), "Resposta inválida do browser."},
        {std::string("{\"a\":"), "Resposta inválida do browser."},
        {json(json(json{{"ok", true}}.dump()).dump()).dump(), nullptr},
        {std::nullopt, "O browser não respondeu. Observa a página antes de tentar outra ação."},
    };
    for (const auto& row : rows) {
        browser().answer = [&](const PageCall&) { return row.text; };
        auto got = evaluate(app(), id, observe_call);
        if (row.error) {
            EXPECT_EQ(got.error(), row.error);
        } else {
            EXPECT_TRUE(got.ok()) << got.error();
        }
    }
    EXPECT_EQ(evaluate(app(), "work-0", observe_call).error(), "Sessão terminada.");
    // Every row reached the page once; the call for "work-0" was refused before any script was
    // run.
    EXPECT_EQ(browser().calls.size(), std::size(rows)) << "no script posted for another id";
}

TEST_F(Work, ALateAnswerNeverReachesTheNextEvaluation) {
    auto id = start();
    browser().answer_hold = true;
    // The fake holds the answer back, so this call ends at its time limit while its callback is
    // still waiting.
    auto timed_out = evaluate(app(), id, script("observe", nullptr, nullptr, ""));
    EXPECT_EQ(timed_out.error(), "O browser não respondeu. Observa a página antes de tentar outra ação.");
    browser().answer_hold = false;
    // Delivers the first call's answer after that call has returned. It must be dropped, not kept
    // for the next one.
    browser().release_held(json{{"late", true}}.dump());
    auto next = evaluate(app(), id, script("observe", nullptr, nullptr, ""));
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_FALSE(next->contains("late"));
}

TEST(WorkBridge, CallTextCarriesTheArgumentsUnchanged) {
    const std::string observe = script("observe", nullptr, nullptr, "");
    // The script is a function that calls itself, so its definitions stay out of the page's global
    // names.
    ASSERT_EQ(observe.rfind("(()=>{", 0), 0u);
    const std::string tail = ";return _veboworkJSON(\"observe\",null,null,\"\");})()";
    ASSERT_GT(observe.size(), tail.size());
    EXPECT_EQ(observe.substr(observe.size() - tail.size()), tail);
    EXPECT_NE(observe.find("function _veboworkJSON("), std::string::npos);

    // Characters that would break a carelessly built script: quotes, a backslash, a line break, a
    // control character, a closing script tag, and U+2028, which older JavaScript treats as a line
    // end.
    const std::string value = "a \"quoted\" \\ back\nslash\tá\x01 </script> \u2028";
    auto fill = parse_call("work-1", script("fill", {{"k", "key"}, {"f", "fp"}}, 3, value));
    EXPECT_EQ(fill.value, value);
    EXPECT_EQ(fill.target, json(3));
    // The object's keys come out sorted, so "f" stands before "k" although it was given second.
    EXPECT_EQ(fill.expected.dump(), R"({"f":"fp","k":"key"})");
}

TEST(WorkBridge, UnwrapsAtMostThreeLayers) {
    const json object = {{"ok", true}};
    json wrapped = object;
    // Each round encodes the value once more as a string: three layers are still opened, the
    // fourth is refused.
    for (int layers = 0; layers <= 4; ++layers) {
        auto got = unwrap_response(wrapped);
        if (layers <= 3) {
            ASSERT_TRUE(got.ok()) << layers;
            EXPECT_EQ(*got, object);
        } else {
            EXPECT_EQ(got.error(), "Resposta inválida.");
        }
        wrapped = json(wrapped.dump());
    }
    EXPECT_EQ(unwrap_response(json("not json")).error(), "Resposta inválida.");
    // Values that aren't strings come back unchanged, null and false included.
    for (const json& plain : {json(nullptr), json(5), json::array({1}), json(false)}) {
        EXPECT_EQ(*unwrap_response(plain), plain);
    }
}

// ---- Approving actions -----------------------------------------------------------------

json shop_elements() {
    // The positions are the ids used as targets in the tests below. Whether form 0 is sensitive
    // depends on the forms in the answer, which the default answer leaves empty.
    return json::array({
        element("button"),                                         // 0
        element("a", "https://shop.example/next"),                 // 1
        element("a", "https://evil.example/"),                     // 2
        element("a", "http://shop.example/"),                      // 3
        element("button", "https://shop.example/login", 0),        // 4: submits the sensitive form
        element("input", "", 0),                                   // 5: a field of that form
        element("a", ""),                                          // 6
        element("div", ""),                                        // 7
    });
}

TEST_F(Work, PrepareTestsTheProposal) {
    browser().elements = shop_elements();
    browser().answer = [&](const PageCall&) -> std::optional<std::string> {
        // Makes form 0, to which elements 4 and 5 belong, a sensitive one.
        json forms = json::array({{{"action", "https://shop.example/login"}, {"sensitive", true}}});
        return observation("https://shop.example/", browser().elements, forms).dump();
    };
    auto id = start();
    EXPECT_EQ(prepare(id, "click", 0).error, "Observa a página antes de agir.");
    std::string accents;
    // 2001 letters of two bytes are 4002 bytes, over the limit of 4000, which shows that the limit
    // counts bytes and not characters.
    for (int i = 0; i < 2001; ++i) accents += "á";
    struct Row {
        const char* action;
        std::uint64_t target;
        json value;
        const char* error;  // nullptr: prepared
    };
    // The sensitive form stops the click on button 4, even though its destination is allowed, but
    // not the fill of field 5. Target 8 is one past the last element. An empty address is an error
    // on a link and harmless on a plain element. A value given with a click doesn't prevent it.
    const Row rows[] = {
        {"hover", 0, nullptr, "Ação não suportada."},
        {"Click", 0, nullptr, "Ação não suportada."},
        {"fill", 5, std::string(4001, 'a'), "O texto excede o limite desta ação."},
        {"fill", 5, accents, "O texto excede o limite desta ação."},
        {"fill", 5, std::string(4000, 'a'), nullptr},
        {"click", 8, nullptr, "Elemento inválido."},
        {"click", 2, nullptr, "Este destino está fora dos sites autorizados."},
        {"click", 3, nullptr, "Usa um site público HTTPS, sem credenciais ou portas alternativas."},
        {"click", 4, nullptr, "Conclui este formulário sensível manualmente no browser."},
        {"click", 6, nullptr, "URL inválido."},
        {"click", 7, nullptr, nullptr},
        {"click", 1, nullptr, nullptr},
        {"click", 0, "ignored", nullptr},
    };
    for (const auto& row : rows) {
        // Every row starts from a fresh observation, so no row depends on how the one before it
        // ended.
        ASSERT_TRUE(observe(id).ok);
        auto a = prepare(id, row.action, row.target, row.value);
        const std::string where = std::string(row.action) + " " + std::to_string(row.target);
        if (row.error) {
            EXPECT_EQ(a.error, row.error) << where;
            with_session([&](Session& s) {
                EXPECT_FALSE(s.busy) << where;
                EXPECT_TRUE(s.observation) << where << ": a refusal keeps the observation";
            });
        } else {
            ASSERT_TRUE(a.ok) << where << ": " << a.error;
            // A prepared action keeps the session busy; declining it here frees the session for
            // the next row.
            EXPECT_EQ(decide(id, a.value["ticket"].get<std::uint64_t>(), false).error,
                      "Ação recusada pelo utilizador. Não voltes a pedi-la.");
        }
    }

    // On a payment page only fills pass.
    browser().answer = [&](const PageCall&) -> std::optional<std::string> {
        return observation("https://shop.example/", browser().elements, json::array(), true).dump();
    };
    ASSERT_TRUE(observe(id).ok);
    // Button 0 could be clicked in the rows above, so only the payment flag can be what refuses it
    // here.
    EXPECT_EQ(prepare(id, "click", 0).error,
              "Esta página tem um formulário de pagamento. O VeboWork não clica nem paga aqui; termina tu esse passo.");
    EXPECT_TRUE(prepare(id, "fill", 5, "x").ok);
}

TEST_F(Work, ApprovedActionRunsOnceOnTheUnchangedPage) {
    browser().elements = shop_elements();
    auto id = start();
    ASSERT_TRUE(observe(id).ok);
    auto prepared = prepare(id, "click", 1);
    ASSERT_TRUE(prepared.ok) << prepared.error;
    const auto ticket = prepared.value["ticket"].get<std::uint64_t>();
    // The answer carries what is needed to judge the action: what is done, on which element, where
    // it leads and on which site.
    EXPECT_EQ(prepared.value, (json{{"action", "click"}, {"destination", "https://shop.example/next"},
                                    {"label", "a label"}, {"site", "https://shop.example/"}, {"ticket", ticket}}));
    // substr(5) cuts off "work-" and leaves the session's number, which the ticket must exceed.
    EXPECT_GT(ticket, std::stoull(id.substr(5)));
    // The main window is brought to the front, since the decision is made there.
    EXPECT_EQ(browser().focused, std::vector<std::string>{"main"});

    EXPECT_EQ(prepare(id, "click", 0).error, "Ação pendente ou limite de 24 ações atingido.");
    const auto calls_before = browser().calls.size();
    EXPECT_EQ(observe(id).error, "Há uma ação pendente.");
    EXPECT_EQ(browser().calls.size(), calls_before) << "observing while busy never reaches the page";

    // A wrong ticket doesn't use up the pending action: the right one still works on the next
    // line.
    EXPECT_EQ(decide(id, ticket + 1000, true).error, "Aprovação inválida ou já utilizada.");
    auto done = decide(id, ticket, true);
    ASSERT_TRUE(done.ok) << done.error;
    EXPECT_EQ(done.value, (json{{"ok", true}, {"settled", true}}));
    const PageCall& sent = browser().calls.back();
    EXPECT_EQ(sent.action, "click");
    // Fingerprint and key go along with the click, so that the page script can tell whether page
    // and element are still the ones approved.
    EXPECT_EQ(sent.expected, (json{{"f", "fp:https://shop.example/"}, {"k", "k-ahttps://shop.example/next"}}));
    EXPECT_EQ(sent.target, json(1));
    EXPECT_EQ(sent.value, "");
    // A ticket is good for one decision, so repeating the approval can't click twice.
    EXPECT_EQ(decide(id, ticket, true).error, "Aprovação inválida ou já utilizada.");
    with_session([](Session& s) {
        EXPECT_FALSE(s.busy);
        EXPECT_EQ(s.actions, 1u);
        // The click may have changed the page, so the next action needs a new observation.
        EXPECT_FALSE(s.observation);
    });
    EXPECT_EQ(prepare(id, "click", 0).error, "Observa a página antes de agir.");
}

// The reply of an approved action waits, polling every 50 ms, until the requests the action
// began have ended and the page is loaded, then 300 ms more of quiet; at most 2.5 s.
TEST_F(Work, ApprovedActionWaitsForThePageToSettle) {
    // Polls are counted from 1, so neither value ever matches one. kBefore is handled apart, ahead
    // of the observation.
    constexpr int kBefore = -2, kNever = -1;
    struct Row {
        const char* name;
        int begins;  // the poll at which the request or load begins; 0: during the click
        int ends;    // the poll at which it ends
        bool load;   // a page load rather than a request
        bool settled;
        int waited_ms;
    };
    // The quiet time is six polls of 50 ms. A request ending at poll 20 makes polls 20 to 25 the
    // quiet ones, and 25 * 50 = 1250; one ending at poll 10 gives 15 * 50 = 750. At 50 polls the
    // wait gives up, and the reply is still ok but not settled.
    const Row rows[] = {
        {"nothing to wait for", kNever, kNever, false, true, 300},
        {"a request ending after a second", 0, 20, false, true, 1250},
        {"a request begun after the page answered", 3, 10, false, true, 750},
        {"a request that never ends", 0, kNever, false, false, 2500},
        {"a request from before the action", kBefore, kNever, false, true, 300},
        {"a page loading for a second", 0, 20, true, true, 1250},
        {"a page that never finishes loading", 0, kNever, true, false, 2500},
    };
    browser().elements = shop_elements();
    auto id = start();
    auto& host = app().state<WorkState>().host;
    for (const auto& row : rows) {
        const TaskWindowHooks hooks = browser().hooks_of(id);
        std::uint64_t mark = 0;
        int polls = 0;
        auto begin = [&] {
            if (row.load) browser().navigate(id, "https://shop.example/next", false);
            else mark = hooks.request_started();
        };
        auto end = [&] {
            if (row.load) hooks.page_load(true);
            else hooks.request_ended(mark);
        };
        // Begun before the watch on requests exists, so it isn't counted and the action waits only
        // for the quiet time.
        if (row.begins == kBefore) begin();
        browser().answer = [&](const PageCall& c) -> std::optional<std::string> {
            // Begins before the click is answered, so the request or load is already known when
            // the wait starts.
            if (c.action == "click" && row.begins == 0) begin();
            return json(browser().default_answer(c)).dump();
        };
        ASSERT_TRUE(observe(id).ok) << row.name;
        auto prepared = prepare(id, "click", 0);
        ASSERT_TRUE(prepared.ok) << row.name << ": " << prepared.error;
        // Takes the place of the fake's own sleep. Each call is one poll, and the events of the
        // row happen inside it.
        host.sleep = [&](std::chrono::milliseconds) {
            ++polls;
            if (polls == row.begins) begin();
            if (polls == row.ends) end();
        };
        auto done = decide(id, prepared.value["ticket"].get<std::uint64_t>(), true);
        ASSERT_TRUE(done.ok) << row.name << ": " << done.error;
        EXPECT_EQ(done.value, (json{{"ok", true}, {"settled", row.settled}})) << row.name;
        // Nothing measures the time; it follows from the number of polls at 50 ms each.
        EXPECT_EQ(polls * 50, row.waited_ms) << row.name;
        // A mark of 0 means that the request isn't being watched.
        EXPECT_EQ(hooks.request_started(), 0u) << row.name << ": the watch ends with the reply";
        end();  // whatever is still going ends, for the next row
    }

    // A failed action set nothing going: its failure comes at once.
    int polls = 0;
    host.sleep = [&](std::chrono::milliseconds) { ++polls; };
    browser().answer = [&](const PageCall& c) -> std::optional<std::string> {
        if (c.action == "click") return json{{"error", "Elemento indisponível."}}.dump();
        return json(browser().default_answer(c)).dump();
    };
    ASSERT_TRUE(observe(id).ok);
    auto failing = prepare(id, "click", 0);
    ASSERT_TRUE(failing.ok) << failing.error;
    EXPECT_EQ(decide(id, failing.value["ticket"].get<std::uint64_t>(), true).error, "Elemento indisponível.");
    // The count covers the observation too, which needs no wait because the page is already
    // loaded.
    EXPECT_EQ(polls, 0);
    browser().answer = nullptr;
    // The functions set above refer to local variables, and the teardown still runs commands after
    // this body has ended, so they are replaced first.
    host.sleep = [](std::chrono::milliseconds) {};
}

TEST_F(Work, AChangedPageOrAFailedActionLeavesTheSessionIdle) {
    browser().elements = shop_elements();
    auto id = start();
    // Observes and prepares afresh each time, because a decision uses up both the ticket and the
    // observation.
    auto prepared_ticket = [&](const char* action = "fill") {
        EXPECT_TRUE(observe(id).ok);
        auto a = prepare(id, action, 5, "texto");
        EXPECT_TRUE(a.ok) << a.error;
        return a.value["ticket"].get<std::uint64_t>();
    };
    auto expect_idle = [&](const char* where) {
        with_session([&](Session& s) {
            EXPECT_FALSE(s.busy) << where;
            EXPECT_FALSE(s.pending) << where;
        });
    };

    auto ticket = prepared_ticket();
    // The page moves on between preparing and approving, so the approval no longer applies to what
    // is shown.
    ASSERT_TRUE(browser().navigate(id, "https://shop.example/other"));
    EXPECT_EQ(decide(id, ticket, true).error, "A página mudou. Observa novamente.");
    expect_idle("navigated");

    ticket = prepared_ticket();
    // The address stays the same, but a page that has begun to load again can no longer be trusted
    // to match the observation.
    browser().hooks_of(id).page_load(false);
    EXPECT_EQ(decide(id, ticket, true).error, "A página mudou. Observa novamente.");
    // Ends the loading, or the next observation would wait in vain.
    browser().hooks_of(id).page_load(true);
    expect_idle("loading");

    // An error from the page is passed on word for word. An answer without a true "ok", like null,
    // counts as unconfirmed, since the action may or may not have happened. Silence gives the time
    // limit's own text.
    const std::pair<std::optional<std::string>, const char*> answers[] = {
        {json{{"error", "O elemento mudou. Lê a página novamente antes de agir."}}.dump(),
         "O elemento mudou. Lê a página novamente antes de agir."},
        {json{{"ok", false}}.dump(), "Não foi possível confirmar a execução. Observa antes de continuar."},
        {std::string("null"), "Não foi possível confirmar a execução. Observa antes de continuar."},
        {std::nullopt, "O browser não respondeu. Observa a página antes de tentar outra ação."},
    };
    for (const auto& [text, error] : answers) {
        ticket = prepared_ticket();
        browser().answer = [&](const PageCall& c) -> std::optional<std::string> {
            if (c.action == "fill") return text;
            return json(browser().default_answer(c)).dump();
        };
        EXPECT_EQ(decide(id, ticket, true).error, error);
        EXPECT_EQ(browser().calls.back().value, "texto");
        expect_idle(error);
        // Back to the default answers before the next round; the function set above refers to this
        // round's text.
        browser().answer = nullptr;
    }

    ticket = prepared_ticket();
    // The window goes only after the ticket was issued, so it is the decision that finds it
    // missing.
    browser().forget(id);
    EXPECT_EQ(decide(id, ticket, true).error, "Browser fechado.");
    expect_idle("window gone");
}

TEST_F(Work, ClosingTheWindowDropsThePendingAction) {
    browser().elements = shop_elements();
    auto id = start();
    ASSERT_TRUE(observe(id).ok);
    auto a = prepare(id, "click", 1);
    ASSERT_TRUE(a.ok);
    // The pending action belongs to the session and goes with it, so the error speaks of the ended
    // session and not of an invalid ticket.
    browser().destroy(id);
    EXPECT_EQ(decide(id, a.value["ticket"].get<std::uint64_t>(), true).error, "Sessão terminada.");
}

TEST_F(Work, AtMost24ActionsPerSession) {
    browser().elements = shop_elements();
    auto id = start();
    // Each round is a whole cycle of observing, preparing and approving, because every approved
    // action uses up its observation.
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(observe(id).ok);
        auto a = prepare(id, "click", 0);
        ASSERT_TRUE(a.ok) << i << ": " << a.error;
        ASSERT_TRUE(decide(id, a.value["ticket"].get<std::uint64_t>(), true).ok) << i;
    }
    ASSERT_TRUE(observe(id).ok);
    // The session is idle and freshly observed, so only the count can refuse this. The limit
    // covers fills as well as clicks and shares its message with a pending action.
    EXPECT_EQ(prepare(id, "fill", 5, "x").error, "Ação pendente ou limite de 24 ações atingido.");
}

}  // namespace
