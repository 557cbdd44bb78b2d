#pragma once

#include <QString>
#include <array>

// The eight field texts that a deformation file keeps on its lines 2 to 9,
// exactly as the main window's fields hold them (any length, nothing trimmed).
struct DeformationFileHeader
{
    QString referencePath; // Edit1
    QString surveyPath;    // Edit2
    QString toleranceX;    // edit3, metres, as shown
    QString toleranceY;    // edit4
    QString toleranceZ;    // edit5
    QString client;        // Edit6
    QString work;          // Edit7
    QString stretch;       // Edit8

    // The fields in the order of their lines, line 2 first.
    static constexpr std::array<QString DeformationFileHeader::*, 8> lines = {
        &DeformationFileHeader::referencePath, &DeformationFileHeader::surveyPath, &DeformationFileHeader::toleranceX,
        &DeformationFileHeader::toleranceY,    &DeformationFileHeader::toleranceZ, &DeformationFileHeader::client,
        &DeformationFileHeader::work,          &DeformationFileHeader::stretch};

    bool operator==(const DeformationFileHeader &) const = default;
};
