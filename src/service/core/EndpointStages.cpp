/*
 * Holds the endpoint test's per-stage table and the lookups over it; shownFor turns a stage's
 * result text into what its label shows.
 */
#include "service/core/EndpointStages.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace endpointtest {
namespace {

// Entries must stay in enum order, because ruleOf indexes by the enum's value: Stage::Https is 3
// and reads STAGES[3].
constexpr std::array STAGES{
    StageRule{Stage::Date, "date", 4, 5},   StageRule{Stage::Updates, "updates", 4, 5},
    StageRule{Stage::Http, "http", 4, 1},   StageRule{Stage::Https, "https", 4, 1},
    StageRule{Stage::Dalle, "dalle", 3, 1},
};

// An empty text never matches; only the first character is lowered, so "C..." and "c..." both
// count.
bool startsWith(const QString& text, QChar c) { return !text.isEmpty() && text.front().toLower() == c; }

} // namespace

std::span<const StageRule> stages() { return STAGES; }

const StageRule& ruleOf(Stage stage) { return STAGES[static_cast<std::size_t>(stage)]; }

std::optional<Stage> stageNamed(const QString& name)
{
    for (const StageRule& rule : STAGES)
        if (name.compare(QLatin1StringView(rule.name), Qt::CaseInsensitive) == 0)
            return rule.stage;
    return std::nullopt;
}

QString nameOf(Stage stage) { return QString::fromLatin1(ruleOf(stage).name); }

// "FAIL" has four characters, so it falls below a minimum of 5 but meets a minimum of 1.
bool hasAnswer(Stage stage, const QString& result) { return result.size() >= ruleOf(stage).minAnswer; }

Shown shownFor(Stage stage, const QString& result)
{
    using K = Shown::Kind;
    switch (stage) {
    case Stage::Date:
        // Any other date result leaves the label as it is, and so does the updates stage below.
        return startsWith(result, u'2') ? Shown{K::Good, u"OK"_s} : Shown{};
    case Stage::Updates:
        return startsWith(result, u'c') ? Shown{K::Good, u"OK"_s} : Shown{};
    case Stage::Http:
    case Stage::Https:
    case Stage::Dalle:
        if (result.compare(u"FAIL"_s, Qt::CaseInsensitive) == 0)
            return {K::Fail, u"FAIL"_s};
        return {K::Good, result};
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace endpointtest
