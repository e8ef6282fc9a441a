// Encoding and decoding of a typical request on the bus streams, beside memcpy of the same
// bytes: mixed scalars, three strings and a list of 20 records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/kx/CKXString.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

namespace {

// One list element. The fields are declared in the order in which encode() writes them and
// decode() reads them.
struct SRecord {
  int id = 0;
  unsigned char kind = 0;
  unsigned short flags = 0;
  unsigned long long size = 0;
  bool active = false;
  CKXString name;
};

struct SRequest {
  int handle = 0;
  unsigned int mode = 0;
  bool autoplay = false;
  unsigned long long position = 0;
  CKXString url;
  CKXString title;
  CKXString language;
  std::vector<SRecord> records;
};

// Builds the same fixed request on each call, so the encode, decode and memcpy benchmarks all work
// on identical message bytes and their throughputs can be compared.
SRequest makeRequest() {
  SRequest request;
  request.handle = 12;
  request.mode = 3;
  request.autoplay = true;
  request.position = 123456789ull;
  request.url = "http://radio.example/stream/channel-42?format=aac&bitrate=128";
  request.title = "Morning drive with the news at seven";
  request.language = "de-DE";
  for (int i = 0; i < 20; ++i) {
    SRecord record;
    record.id = 1000 + i;
    record.kind = static_cast<unsigned char>(i % 4);
    // Puts the index into both bytes: i = 19 gives 0x1313, which still fits in 16 bits.
    record.flags = static_cast<unsigned short>(0x0101 * i);
    record.size = 4096ull * i;
    record.active = i % 2 == 0;
    record.name = "Track title number";
    request.records.push_back(record);
  }
  return request;
}

// The order and the types here are a contract with decode(), which reads the fields by position.
// The explicit template arguments fix the type written, whatever the type of the expression
// passed.
void encode(CXPBOStream& out, SRequest const& request) {
  out.write<int>(request.handle);
  out.write<unsigned int>(request.mode);
  out.write(request.autoplay);
  out.write<unsigned long long>(request.position);
  out.write(request.url);
  out.write(request.title);
  out.write(request.language);
  // The count goes before the records because the reader needs it to size its list. It is narrowed
  // from size_t to int to match the int that decode() reads.
  out.write<int>(static_cast<int>(request.records.size()));
  for (SRecord const& record : request.records) {
    out.write<int>(record.id);
    out.write<unsigned char>(record.kind);
    out.write<unsigned short>(record.flags);
    out.write<unsigned long long>(record.size);
    out.write(record.active);
    out.write(record.name);
  }
}

// Mirrors encode() field by field. A change to the order or type of one field must be made in both
// functions, or all later fields are read from the wrong place.
void decode(CXPBIStream const& in, SRequest& request) {
  in.read(request.handle);
  in.read(request.mode);
  in.read(request.autoplay);
  in.read(request.position);
  in.read(request.url);
  in.read(request.title);
  in.read(request.language);
  int count = 0;
  in.read(count);
  // Checked before the resize: a count of -1 would turn into the largest size_t. The 20 records of
  // makeRequest() are well inside the limit.
  if (count < 0 || count > 1000) return;
  // When the same request object is decoded again with the same count, the vector keeps its
  // elements and needs no new storage.
  request.records.resize(static_cast<size_t>(count));
  for (SRecord& record : request.records) {
    in.read(record.id);
    in.read(record.kind);
    in.read(record.flags);
    in.read(record.size);
    in.read(record.active);
    in.read(record.name);
  }
}

std::vector<unsigned char> encodedBytes() {
  CXPBOStream out;
  encode(out, makeRequest());
  // The bytes are copied out because the stream is destroyed when this function returns.
  return std::vector<unsigned char>(out.getData(), out.getData() + out.getSize());
}

void BM_EncodeRequest(benchmark::State& state) {
  SRequest const request = makeRequest();
  // Declared outside the loop because it is needed after it. Each pass encodes the same request,
  // so the size from the last pass holds for all of them.
  size_t bytes = 0;
  for (auto _ : state) {
    CXPBOStream out;  // built per request, as a proxy does
    encode(out, request);
    bytes = out.getSize();
    benchmark::DoNotOptimize(out.getData());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["message_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeRequest);

void BM_DecodeRequest(benchmark::State& state) {
  std::vector<unsigned char> const bytes = encodedBytes();
  // Shared by all iterations, so passes after the first overwrite existing strings and records
  // instead of building them anew.
  SRequest request;
  for (auto _ : state) {
    CXPBIStream in;  // a copy of the message, as the response processor makes
    in.load(bytes.data(), static_cast<unsigned int>(bytes.size()));
    decode(in, request);
    if (in.getError() != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(request.handle);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeRequest);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::vector<unsigned char> const bytes = encodedBytes();
  // Allocated before the loop, so that only the copy is timed.
  std::vector<unsigned char> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    // Together with DoNotOptimize on the pointer, this makes the compiler treat the written bytes
    // as observed. Without the pair it could drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace

BENCHMARK_MAIN();
