// The IPTC record (its datasets, byte for byte) taken from the three forms
// files hold it in and put back into them: a JPEG's image resource block
// (resource 0x0404), a TIFF's tag 33723 and the hex text a PNG's
// "Raw profile type iptc" chunk holds. Every read is bounds-checked; a
// damaged block is left out whole with one warning line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The keyword of the PNG text chunk that holds the record.
extern const char kIptcTextKeyword[];
// The signature that opens a JPEG's image resource block (APP13), and its
// length with its terminating zero.
extern const char kResourceBlockSignature[];
extern const size_t kResourceBlockSignatureSize;

// The record of an image resource block's resource 0x0404 (data is the
// block after its signature); empty when it has none. A block that cannot
// be read is left out with a warning naming path.
std::vector<uint8_t> IptcFromResources(const uint8_t* data, size_t size, const std::wstring& path);
// The record as a TIFF's tag holds it, checked dataset by dataset (zero
// padding may follow the last one, and is kept). Empty, with a warning
// naming path, when it cannot be read.
std::vector<uint8_t> IptcFromTiffTag(const uint8_t* data, size_t size, const std::wstring& path);
// The record of a PNG's "Raw profile type iptc" text: a line naming the
// profile, a line with its byte count, then as many bytes in hex, holding
// image resources or the bare record. Empty, with a warning naming path,
// when it cannot be read.
std::vector<uint8_t> IptcFromHexText(const std::string& text, const std::wstring& path);

// The record as one image resource 0x0404 (unnamed, padded to an even size).
std::vector<uint8_t> IptcResource(const std::vector<uint8_t>& iptc);
// The text of a PNG's "Raw profile type iptc" chunk holding the record as
// an image resource, in lines of 72 hex digits.
std::string IptcHexText(const std::vector<uint8_t>& iptc);
