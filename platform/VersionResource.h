#pragma once

#include <cstdint>

// The version record the program carries in its own file, in an ELF section
// of its own, the counterpart of a version resource's fixed file information.
struct VersionResource
{
    std::uint32_t signature;     // kSignature
    std::uint32_t fileVersionMS; // major << 16 | minor
    std::uint32_t fileVersionLS; // release << 16 | build
};

inline constexpr std::uint32_t kVersionSignature = 0xFEEF04BD;
inline constexpr const char *kVersionSection = ".tarvelo_version";

// Placed once, in the program's main.cpp.
#define TARVELO_DEFINE_VERSION_RESOURCE(major, minor, release, build)                                                  \
    extern "C" __attribute__((used, section(".tarvelo_version"))) const VersionResource tarvelo_version_resource = {   \
        kVersionSignature, (std::uint32_t(major) << 16) | std::uint32_t(minor),                                        \
        (std::uint32_t(release) << 16) | std::uint32_t(build)}
