// What every fuzz target shares: a failed check that stops the run (libFuzzer keeps the input
// that caused it), a scratch directory for loaders that read files, and the Qt application that
// the code under test expects.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace kx::fuzz {

// Stops the run with a message when a property of a loaded input does not hold.
void Expect(bool holds, const char* what);

// The input as bytes.
QByteArray Bytes(const std::uint8_t* data, std::size_t size);

// A path of this name in the process's scratch directory, and the input written to it.
QString ScratchPath(const QString& name);
QString WriteInput(const QByteArray& input, const QString& name);

// A QCoreApplication, or a QGuiApplication on the offscreen platform for code that lays out
// text or paints; made once, from LLVMFuzzerInitialize.
void StartCoreApplication();
void StartGuiApplication();

} // namespace kx::fuzz
