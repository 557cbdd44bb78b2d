#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// One fuzzing step of the deformation file reader: the bytes are opened as a
// deformation file, checked against the format's rules, written back and
// reopened. Returns an empty text when every check holds, else what failed.
// Shared by the libFuzzer target and the hostile-input test.
QString fuzzDeformationFileReader(const std::uint8_t *data, std::size_t size);
