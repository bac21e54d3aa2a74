// The logic engine side by side with SWI-Prolog on three rule files that both run unchanged:
// exhaustive map colouring, the query database benchmark with cross-multiplication instead of
// division, and a chain of 500 deterministic predicates. SWI-Prolog gets the engine's
// arithmetic built-ins from a small prelude. Both run every benchmark many times in one
// process, here and in one swipl process started by this run, their batches taking turns so
// that both meet the same load of the shared machine; each side's CPU time of its best batch
// counts.
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "CarLogic/LogicEngine/Resolution.h"
#include "CarLogic/LogicEngine/TextParser.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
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

constexpr int batches = 10;
constexpr double batchSeconds = 0.1;

// CPU time of this thread: the machine is shared, and both sides are single-threaded.
double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Our engine on one benchmark: a fresh binding table per run, a silent tracer and a fake world.
class COurs {
public:
    explicit COurs(const CBenchmark& benchmark)
        : proved_(benchmark.proved), resolver_(CBuiltinRuleTable::Instance(), tracer_)
    {
        const std::string fileName = std::string(benchmark.name) + ".pl";
        factory_.files[fileName] = benchmark.rules;
        ruleSet_ = TextParser::ParseRuleFile(fileName.c_str(), factory_);
        // The fakes' record of the calls they get is not the engine's work.
        world_.recording = false;
        car_.recording = false;
        context_ = CSharedPtr<CLogicContext>(new CLogicContext(&world_, &car_, ruleSet_));
        std::vector<CSharedPtr<ITerm>> arguments;
        for (int i = 0; i < benchmark.arity; ++i)
            arguments.emplace_back(new CVariable);
        query_ = CSharedPtr<ITerm>(new CCompoundTerm(benchmark.predicate, arguments));
    }

    // Seconds for runs runs; negative on a wrong answer.
    double Batch(int runs)
    {
        const double start = Seconds();
        for (int run = 0; run < runs; ++run) {
            CBindingTable bindings;
            if (resolver_.Solve(query_, *ruleSet_, context_, bindings) != proved_)
                return -1.0;
        }
        return Seconds() - start;
    }

private:
    bool proved_;
    Fakes::FakeDataSourceFactory factory_;
    CSharedPtr<CRuleSet> ruleSet_;
    Fakes::FakeWorld world_;
    Fakes::FakeCar car_;
    CSharedPtr<CLogicContext> context_;
    CSharedPtr<ITerm> query_;
    NullLogicTracer tracer_;
    CResolver resolver_;
};

// Sets benchmark.runs so that a batch of ours lasts about batchSeconds; false on a wrong answer.
bool Calibrate(COurs& ours, CBenchmark& benchmark)
{
    // The first run also compiles the rules: batches sized by it alone would be far shorter
    // than meant, and a short batch is at the mercy of the shared machine.
    if (ours.Batch(1) < 0)
        return false;
    constexpr int calibrationRuns = 10;
    const double once = ours.Batch(calibrationRuns) / calibrationRuns;
    if (once < 0)
        return false;
    benchmark.runs = std::max(1, static_cast<int>(batchSeconds / std::max(once, 1e-7)));
    return true;
}

// The driver: the same rule texts; first each goal's answer ("name right" or "name wrong"),
// then for each line "batch(name, runs)." read, that goal run that many times, answered by
// "name seconds-per-run".
std::string SwiDriver(const std::vector<CBenchmark>& benchmarks)
{
    std::string text = swiPrelude;
    for (const CBenchmark& benchmark : benchmarks)
        text += ":- consult('" + std::string(benchmark.name) + ".pl').\n";
    for (const CBenchmark& benchmark : benchmarks) {
        std::string goal = benchmark.predicate;
        goal += '(';
        for (int i = 0; i < benchmark.arity; ++i)
            goal += i ? ", _" : "_";
        goal += ')';
        text += "goal(" + std::string(benchmark.name) + ", " + goal + ", " + (benchmark.proved ? "true" : "false") +
                ").\n";
    }
    text += R"(
check(Name) :-
    goal(Name, Goal, Expected),
    ( call(Goal) -> Answer = true ; Answer = false ),
    ( Answer == Expected -> format("~w right~n", [Name]) ; format("~w wrong~n", [Name]) ).
serve :-
    read_term(user_input, Request, []),
    (   Request = batch(Name, Runs), goal(Name, Goal, _)
    ->  statistics(cputime, T0),
        ( between(1, Runs, _), ( call(Goal) -> true ; true ), fail ; true ),
        statistics(cputime, T1),
        Seconds is (T1 - T0) / Runs,
        format("~w ~15e~n", [Name, Seconds]),
        flush_output,
        serve
    ;   true
    ).
main :-
    forall(goal(Name, _, _), check(Name)),
    flush_output,
    serve.
:- initialization(main, main).
)";
    return text;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

// One swipl process running the driver, asked for one batch at a time, so that its batches
// and ours alternate and both sides meet the same load of the shared machine.
class CSwi {
public:
    explicit CSwi(const std::vector<CBenchmark>& benchmarks)
    {
        char folder[] = "/tmp/pavek-logic-XXXXXX";
        if (!mkdtemp(folder))
            return;
        folder_ = folder;
        bool ok = true;
        for (const CBenchmark& benchmark : benchmarks) {
            written_.push_back(folder_ + "/" + benchmark.name + ".pl");
            ok = ok && WriteFile(written_.back(), benchmark.rules);
        }
        written_.push_back(folder_ + "/driver.pl");
        ok = ok && WriteFile(written_.back(), SwiDriver(benchmarks));
        if (ok && Start()) {
            for (std::size_t i = 0; ok && i < benchmarks.size(); ++i) {
                const std::string line = ReadLine();
                ok = line == std::string(benchmarks[i].name) + " right";
                if (!ok)
                    std::fprintf(stderr, "swipl: %s\n", line.c_str());
            }
            running_ = ok;
        }
    }
    ~CSwi()
    {
        if (requests_)
            std::fclose(requests_); // the driver's read sees the end and it stops
        if (answers_)
            std::fclose(answers_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        for (const std::string& path : written_)
            std::remove(path.c_str());
        if (!folder_.empty())
            rmdir(folder_.c_str());
    }
    CSwi(const CSwi&) = delete;
    CSwi& operator=(const CSwi&) = delete;

    // Whether it started and gave every benchmark's expected answer.
    bool IsRunning() const { return running_; }

    // Seconds per run of a batch of benchmark's runs; negative when swipl failed.
    double Batch(const CBenchmark& benchmark)
    {
        if (!running_)
            return -1.0;
        std::fprintf(requests_, "batch(%s, %d).\n", benchmark.name, benchmark.runs);
        std::fflush(requests_);
        char name[64];
        double seconds = 0;
        const std::string line = ReadLine();
        if (std::sscanf(line.c_str(), "%63s %lf", name, &seconds) == 2 && benchmark.name == std::string(name))
            return seconds;
        std::fprintf(stderr, "swipl: %s\n", line.c_str());
        running_ = false;
        return -1.0;
    }

private:
    bool Start()
    {
        int toSwi[2], fromSwi[2];
        if (pipe(toSwi) != 0)
            return false;
        if (pipe(fromSwi) != 0) {
            close(toSwi[0]);
            close(toSwi[1]);
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toSwi[0], 0);
            dup2(fromSwi[1], 1);
            dup2(fromSwi[1], 2);
            close(toSwi[0]);
            close(toSwi[1]);
            close(fromSwi[0]);
            close(fromSwi[1]);
            if (chdir(folder_.c_str()) == 0)
                execlp("swipl", "swipl", "-q", "driver.pl", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toSwi[0]);
        close(fromSwi[1]);
        if (pid_ < 0) {
            close(toSwi[1]);
            close(fromSwi[0]);
            return false;
        }
        requests_ = fdopen(toSwi[1], "w");
        answers_ = fdopen(fromSwi[0], "r");
        return requests_ && answers_;
    }

    std::string ReadLine()
    {
        char line[256];
        if (!std::fgets(line, sizeof line, answers_))
            return "(no answer)";
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    std::string folder_;
    std::vector<std::string> written_;
    pid_t pid_ = -1;
    FILE* requests_ = nullptr;
    FILE* answers_ = nullptr;
    bool running_ = false;
};

// The run's end when a side fails, told on the error output.
int EngineWrong(const CBenchmark& benchmark)
{
    std::fprintf(stderr, "logic-%s: the engine gave the wrong answer\n", benchmark.name);
    return 1;
}
int SwiDidNotRun()
{
    std::fprintf(stderr, "logic: SWI-Prolog (swipl, Debian swi-prolog-nox) did not run the benchmarks\n");
    return 1;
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
    // A swipl that dies fails its batch instead of ending this run.
    std::signal(SIGPIPE, SIG_IGN);
    CSwi swi(benchmarks);
    if (!swi.IsRunning())
        return SwiDidNotRun();
    for (CBenchmark& benchmark : benchmarks) {
        COurs ours(benchmark);
        if (!Calibrate(ours, benchmark))
            return EngineWrong(benchmark);
        // Both sides run the same number of runs per batch, their batches one after the other.
        benchmark.ours = benchmark.swi = 1e9;
        for (int batch = 0; batch < batches; ++batch) {
            const double elapsed = ours.Batch(benchmark.runs);
            if (elapsed < 0)
                return EngineWrong(benchmark);
            benchmark.ours = std::min(benchmark.ours, elapsed / benchmark.runs);
            const double theirs = swi.Batch(benchmark);
            if (theirs <= 0)
                return SwiDidNotRun();
            benchmark.swi = std::min(benchmark.swi, theirs);
        }
        std::printf("logic-%s: engine_us = %.2f\n", benchmark.name, benchmark.ours * 1e6);
    }
    for (const CBenchmark& benchmark : benchmarks)
        std::printf("logic-%s: swi_us = %.2f\n", benchmark.name, benchmark.swi * 1e6);
    for (const CBenchmark& benchmark : benchmarks)
        std::printf("logic-%s: ratio = %.3f\n", benchmark.name, benchmark.ours / benchmark.swi);
    return 0;
}
