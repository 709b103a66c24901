// BenchCommandLine: a benchmark's command line of whole numbers given in order (pages, rounds,
// ...), each its default when left out; --help prints the benchmark's description and them.
#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <vector>

struct BenchArgument
{
    const char* name;
    const char* description; // says the default
    int defaultValue;
};

// The values in the order of `arguments`, each at least 1.
inline std::vector<int> ParseBenchCommandLine(const QCoreApplication& application,
                                              const char* description,
                                              const std::vector<BenchArgument>& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    for (const BenchArgument& argument : arguments)
        parser.addPositionalArgument(argument.name, argument.description,
                                     QStringLiteral("[%1]").arg(argument.name));
    parser.process(application);
    const QStringList given = parser.positionalArguments();
    std::vector<int> values;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        values.push_back(i < std::size_t(given.size()) ? std::max(1, given[qsizetype(i)].toInt())
                                                       : arguments[i].defaultValue);
    return values;
}
