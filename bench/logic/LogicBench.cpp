// The logic engine side by side with SWI-Prolog on three rule files that both run unchanged:
// exhaustive map colouring, the query database benchmark with cross-multiplication instead of
// division, and a chain of 500 deterministic predicates. SWI-Prolog gets the engine's
// arithmetic built-ins from a small prelude. Both run every benchmark many times in one
// process, here and in one swipl process started by this run; each side's CPU time of its best
// batch counts.
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "CarLogic/LogicEngine/Resolution.h"
#include "CarLogic/LogicEngine/TextParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace CarLogic::LogicEngine;

namespace {

const char mapRules[] = R"(% Seven regions, four colours; done/1 has no clauses, so every colouring is tried.
next(red, green). next(red, blue). next(red, yellow).
next(green, red). next(green, blue). next(green, yellow).
next(blue, red). next(blue, green). next(blue, yellow).
next(yellow, red). next(yellow, green). next(yellow, blue).
colour(A, B, C, D, E, F, G) :- next(A, B), next(A, C), next(A, D), next(B, C), next(B, E), next(C, D),
    next(C, E), next(C, F), next(D, F), next(E, F), next(E, G), next(F, G), done(A).
)";

// Pairs of countries whose densities lie within 5 % of each other, densities compared by
// cross-multiplication; found/2 has no clauses, so every pair is tried.
const char queryRules[] = R"(query(C1, C2) :- pop(C1, P1), area(C1, A1), pop(C2, P2), area(C2, A2),
    multiply(P1, A2, X1), multiply(P2, A1, X2), less(X2, X1),
    multiply(X1, 20, T1), multiply(X2, 21, T2), less(T1, T2), found(C1, C2).
pop(china, 8250). pop(india, 5863). pop(ussr, 2521). pop(usa, 2119). pop(indonesia, 1276).
pop(japan, 1097). pop(brazil, 1042). pop(bangladesh, 750). pop(pakistan, 682). pop(w_germany, 620).
pop(nigeria, 613). pop(mexico, 581). pop(uk, 559). pop(italy, 554). pop(france, 525).
pop(philippines, 415). pop(thailand, 410). pop(turkey, 383). pop(egypt, 364). pop(spain, 352).
pop(poland, 337). pop(s_korea, 335). pop(iran, 320). pop(ethiopia, 272). pop(argentina, 251).
area(china, 3380). area(india, 1139). area(ussr, 8708). area(usa, 3609). area(indonesia, 570).
area(japan, 148). area(brazil, 3288). area(bangladesh, 55). area(pakistan, 311). area(w_germany, 96).
area(nigeria, 373). area(mexico, 764). area(uk, 86). area(italy, 116). area(france, 213).
area(philippines, 90). area(thailand, 200). area(turkey, 296). area(egypt, 386). area(spain, 190).
area(poland, 121). area(s_korea, 37). area(iran, 628). area(ethiopia, 350). area(argentina, 1080).
)";

// The engine's built-ins that the rule files use, for SWI-Prolog.
const char swiPrelude[] = R"(:- style_check(-singleton).
:- dynamic done/1, found/2.
less(X, Y) :- X < Y.
multiply(X, Y, Z) :- Z is X * Y.
)";

constexpr int chainLength = 500;

std::string ChainRules()
{
    std::string text;
    for (int i = 0; i + 1 < chainLength; ++i)
        text += "chain" + std::to_string(i) + "(X) :- chain" + std::to_string(i + 1) + "(X).\n";
    text += "chain" + std::to_string(chainLength - 1) + "(end).\n";
    return text;
}

struct CBenchmark {
    const char* name;
    std::string rules;
    const char* predicate;
    int arity;
    bool proved; // the answer both engines must give
    int runs = 0; // per batch, from the calibration on our side
    double ours = 0; // seconds per run, best batch
    double swi = 0;
};

constexpr int batches = 5;
constexpr double batchSeconds = 0.1;

// CPU time of this thread: the machine is shared, and both sides are single-threaded.
double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Our engine: a fresh binding table per run, a silent tracer and a fake world.
bool TimeOurs(CBenchmark& benchmark)
{
    Fakes::FakeDataSourceFactory factory;
    std::string fileName = std::string(benchmark.name) + ".pl";
    factory.files[fileName] = benchmark.rules;
    CSharedPtr<CRuleSet> ruleSet = TextParser::ParseRuleFile(fileName.c_str(), factory);
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
    // The fakes' record of the calls they get is not the engine's work.
    world.recording = false;
    car.recording = false;
    CSharedPtr<CLogicContext> context(new CLogicContext(&world, &car, ruleSet));
    std::vector<CSharedPtr<ITerm>> arguments;
    for (int i = 0; i < benchmark.arity; ++i)
        arguments.emplace_back(new CVariable);
    CSharedPtr<ITerm> query(new CCompoundTerm(benchmark.predicate, arguments));
    NullLogicTracer tracer;
    CResolver resolver(CBuiltinRuleTable::Instance(), tracer);

    auto runBatch = [&](int runs) {
        double start = Seconds();
        for (int run = 0; run < runs; ++run) {
            CBindingTable bindings;
            if (resolver.Solve(query, *ruleSet, context, bindings) != benchmark.proved)
                return -1.0;
        }
        return Seconds() - start;
    };
    // The first run also compiles the rules: batches sized by it alone would be far shorter
    // than meant, and a short batch is at the mercy of the shared machine.
    if (runBatch(1) < 0)
        return false;
    constexpr int calibrationRuns = 10;
    const double once = runBatch(calibrationRuns) / calibrationRuns;
    if (once < 0)
        return false;
    benchmark.runs = std::max(1, static_cast<int>(batchSeconds / std::max(once, 1e-7)));
    benchmark.ours = 1e9;
    for (int batch = 0; batch < batches; ++batch) {
        double elapsed = runBatch(benchmark.runs);
        if (elapsed < 0)
            return false;
        benchmark.ours = std::min(benchmark.ours, elapsed / benchmark.runs);
    }
    return true;
}

// The driver: the same rule texts, each goal run the same number of times per batch, the best
// batch printed as "name seconds-per-run"; a wrong answer prints "name wrong".
std::string SwiDriver(const std::vector<CBenchmark>& benchmarks)
{
    std::string text = swiPrelude;
    for (const CBenchmark& benchmark : benchmarks)
        text += ":- consult('" + std::string(benchmark.name) + ".pl').\n";
    text += R"(
run_batch(Goal, Runs, Seconds) :-
    statistics(cputime, T0),
    ( between(1, Runs, _), ( call(Goal) -> true ; true ), fail ; true ),
    statistics(cputime, T1),
    Seconds is (T1 - T0) / Runs.
bench(Name, Goal, Expected, Runs) :-
    ( ( call(Goal) -> Answer = true ; Answer = false ), Answer == Expected
    -> findall(S, (between(1, )" + std::to_string(batches) + R"(, _), run_batch(Goal, Runs, S)), Times),
       min_list(Times, Best),
       format("~w ~15e~n", [Name, Best])
    ;  format("~w wrong~n", [Name])
    ).
main :-
)";
    for (const CBenchmark& benchmark : benchmarks) {
        std::string goal = benchmark.predicate;
        goal += '(';
        for (int i = 0; i < benchmark.arity; ++i)
            goal += i ? ", _" : "_";
        goal += ')';
        text += "    bench(" + std::string(benchmark.name) + ", " + goal + ", " + (benchmark.proved ? "true" : "false") +
                ", " + std::to_string(benchmark.runs) + "),\n";
    }
    text += "    true.\n:- initialization(main, main).\n";
    return text;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

bool TimeSwi(std::vector<CBenchmark>& benchmarks)
{
    char folder[] = "/tmp/pavek-logic-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    std::string base = folder;
    std::vector<std::string> written;
    bool ok = true;
    for (const CBenchmark& benchmark : benchmarks) {
        written.push_back(base + "/" + benchmark.name + ".pl");
        ok = ok && WriteFile(written.back(), benchmark.rules);
    }
    written.push_back(base + "/driver.pl");
    ok = ok && WriteFile(written.back(), SwiDriver(benchmarks));
    std::map<std::string, double> times;
    if (ok) {
        std::string command = "cd " + base + " && swipl -q driver.pl 2>&1";
        if (FILE* output = popen(command.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, output)) {
                char name[64];
                double seconds = 0;
                if (std::sscanf(line, "%63s %lf", name, &seconds) == 2)
                    times[name] = seconds;
                else
                    std::fprintf(stderr, "swipl: %s", line);
            }
            ok = pclose(output) == 0;
        } else {
            ok = false;
        }
    }
    for (const std::string& path : written)
        std::remove(path.c_str());
    rmdir(folder);
    for (CBenchmark& benchmark : benchmarks) {
        auto found = times.find(benchmark.name);
        ok = ok && found != times.end() && found->second > 0;
        if (found != times.end())
            benchmark.swi = found->second;
    }
    return ok;
}

} // namespace

// With a name, only that benchmark runs (for profiling one of them).
int main(int argc, char** argv)
{
    std::vector<CBenchmark> benchmarks = {
        {"map", mapRules, "colour", 7, false},
        {"query", queryRules, "query", 2, false},
        {"chain", ChainRules(), "chain0", 1, true},
    };
    if (argc > 1)
        std::erase_if(benchmarks, [&](const CBenchmark& benchmark) { return argv[1] != std::string(benchmark.name); });
    for (CBenchmark& benchmark : benchmarks) {
        if (!TimeOurs(benchmark)) {
            std::fprintf(stderr, "logic-%s: the engine gave the wrong answer\n", benchmark.name);
            return 1;
        }
        std::printf("logic-%s: engine_us = %.2f\n", benchmark.name, benchmark.ours * 1e6);
    }
    if (!TimeSwi(benchmarks)) {
        std::fprintf(stderr, "logic: SWI-Prolog (swipl, Debian swi-prolog-nox) did not run the benchmarks\n");
        return 1;
    }
    for (const CBenchmark& benchmark : benchmarks)
        std::printf("logic-%s: swi_us = %.2f\n", benchmark.name, benchmark.swi * 1e6);
    for (const CBenchmark& benchmark : benchmarks)
        std::printf("logic-%s: ratio = %.3f\n", benchmark.name, benchmark.ours / benchmark.swi);
    return 0;
}
