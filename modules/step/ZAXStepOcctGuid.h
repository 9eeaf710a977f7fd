// Internal to the STEP module: lets Open CASCADE and the platform's headers meet in one translation unit.
//
// On systems other than Windows, Open CASCADE's Standard_UUID.hxx declares a global type named GUID,
// as the platform's GUID.h does. This header includes Standard_UUID.hxx first with its GUID renamed
// (ZAXOcctUuid, behind the typedef Standard_UUID); its include guard keeps it from being read again.
// The module calls no Open CASCADE function that takes or answers a Standard_UUID, so the rename
// changes no symbol it links to. Include it before any other header in every file of the module that
// includes Open CASCADE.
#pragma once

#define GUID ZAXOcctUuid
#include <Standard_UUID.hxx>
#undef GUID
