#pragma once
// How every list, palette and report names items: kind and card type names,
// the fill texts of missing, unknown and out-of-range items and the default
// alphas of new items. The document's naming members (MEROeditDoc.h) build on
// these; they need no document of their own.

#include <string>

class CIntercom;
class CSystemAlpha;
class CSystemDesc;

// Texts of the program's string table used by the naming.
constexpr int kStrLocalMatrix = 4584;
constexpr const char* kTextLocalMatrix = "LOCL";

// The name of a card type code; "-" (after the character 6, the list's mark
// of an unknown card, when withMarker is set) for codes without a name.
std::string GetCardTypeName(int type, int withMarker, const CIntercom& icom);
std::string GetCardTypeName(int type, int withMarker);

// The bus expander card name by capability: "KLC", "KLB" or "KLA".
std::string GetBusExpanderName(const CIntercom& icom);

// Which alpha array names the items of a kind: the kind itself, the port
// (0) for the per-port kinds, -1 for kinds without alphas.
int AlphaOwnerKind(int kind);

// Fill texts, stored without marking anything. The number text takes the
// alpha size in use.
void SetNoItemAlpha(CSystemAlpha& alpha, const CIntercom& icom);            // item 0: blanks and dashes
void SetUnknownItemAlpha(CSystemAlpha& alpha, const CIntercom& icom);       // beyond the count: "???" and "????"
void SetNumberedFillAlpha(CSystemAlpha& alpha, int number, const CIntercom& icom); // "007" and dashes

// The default alpha of item number of kind in matrix (0 the local
// intercom): "N007", "PL05" (with more than 99 party lines "P005"), "12RY"
// in a trunked matrix, question marks above 999, dashes for kinds without a
// default. Nothing is marked.
void BuildDefaultAlpha(const CIntercom& icom, int matrix, int kind, int variant, int number, CSystemAlpha& out);

// "%03d" of a number (never blanks, unlike the zero-padded field format).
std::string ThreeDigits(int number);
