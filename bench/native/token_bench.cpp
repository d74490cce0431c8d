// token_get against the real Secret Service (run under tests/with-desktop.sh): the body as
// the dispatcher runs it, with a credential stored, reported as the median of 100 single
// calls. Beside it, its floor: one bare lookup of the same item.
#include <benchmark/benchmark.h>

#include <random>

#include "support/test_app.hpp"
#include "token/keyring.hpp"
#include "token/token_commands.hpp"

namespace {

std::unique_ptr<vebo::App> app_with_credential() {
    std::random_device rd;
    auto settings = vebo::test_settings();
    settings.identifier = "com.vebochat.bench.token" + std::to_string(rd());
    auto app = std::make_unique<vebo::App>(settings, [](vebo::Runtime::Job job) { job(); });
    app->set_data_dir(vebo::fresh_temp_dir("vebo-token-bench-"));
    if (!vebo::token_set(*app, "bench-credential-0000000001").ok()) return nullptr;
    return app;
}

void BM_TokenGet(benchmark::State& state) {
    static auto app = app_with_credential();
    if (!app) return state.SkipWithError("no Secret Service: run under tests/with-desktop.sh");
    for (auto _ : state) {
        auto credential = vebo::token_get(*app);
        if (!credential.ok() || !credential->is_string()) return state.SkipWithError("token_get found no credential");
        benchmark::DoNotOptimize(credential);
    }
}

void BM_KeyringLookupFloor(benchmark::State& state) {
    static auto app = app_with_credential();
    if (!app) return state.SkipWithError("no Secret Service: run under tests/with-desktop.sh");
    vebo::Keyring keyring(app->settings().identifier);
    for (auto _ : state) benchmark::DoNotOptimize(keyring.read());
}

}  // namespace

BENCHMARK(BM_TokenGet)->Iterations(1)->Repetitions(100)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyringLookupFloor)->Iterations(1)->Repetitions(100)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
