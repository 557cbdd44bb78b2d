#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Runs the deformation file reader on one input: the bytes are opened as a
// deformation file, checked against the format's rules, written back and
// reopened. Returns an empty text when every check holds, else what failed.
QString deformationFileFuzzOneInput(const std::uint8_t *data, std::size_t size);
