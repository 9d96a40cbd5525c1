#pragma once

#include <QString>

#include <optional>
#include <span>

// The stages of the debug tools' endpoint test and their rules: order, attempt limits, request periods,
// what counts as an answer and how each answer is shown.
namespace endpointtest {

enum class Stage { Date, Updates, Http, Https, Dalle };

struct StageRule {
    Stage stage;
    const char* name;    // the stage's name while it runs ("date", ...)
    int attemptLimit;    // requests sent before the stage is given up
    qsizetype minAnswer; // a result shorter than this is no answer yet
};

// The five stages in the order they run.
std::span<const StageRule> stages();
const StageRule& ruleOf(Stage stage);
// The stage of that name (ignoring case), or none.
std::optional<Stage> stageNamed(const QString& name);
QString nameOf(Stage stage);

// Whether the stage's result property holds an answer ("FAIL" is no answer for the date and notice stages).
bool hasAnswer(Stage stage, const QString& result);

// What the stage's label shows for an answer.
struct Shown {
    enum class Kind { Unchanged, Good, Fail };
    Kind kind{Kind::Unchanged};
    QString text;
};
Shown shownFor(Stage stage, const QString& result);

// The timers: the watcher looks every 200 ms; a stage's first request goes 50 ms after it starts, further
// ones every 10 s (40 s for the image).
inline constexpr int WatcherPeriodMs = 200;
inline constexpr int FirstRequestPeriodMs = 50;
inline constexpr int RetryPeriodMs = 10000;
inline constexpr int ImageRetryPeriodMs = 40000;

} // namespace endpointtest
