// Reading and writing the binary object file as bytes. Every count is held
// against the bytes left before anything is allocated, and every index
// against its table, so no file can make the reader allocate beyond its
// size or read outside the data.
#include "gfx3d/kvd_binary.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "gfx3d/kvd_text.h"
#include "gfx3d/vertex_normal_table.h"

namespace {

// Each unpacked record is three floats of 4 bytes plus two index bytes: 4 + 4 + 4 + 1 + 1 = 14,
// matching the reads in BinaryDecoder::frame.
constexpr int kRecordBytes = 14;      // version 2.0: f32 x, y, z, u8 normal, value
constexpr int kPackedBytes = 5;       // below 2.0: u8 x, y, z, normal, value
// 4 bytes of count plus three 4-byte offsets and three 4-byte scales: 4 + 12 + 12 = 28, matching
// the reads at the head of packed_frame.
constexpr int kPackedFrameHead = 28;  // below 2.0: i32 n, f32 offset[3], scale[3]

// Reads little-endian values from a byte span. Each read first checks the bytes left and returns
// false without moving when too few remain, so a failed read leaves its output unchanged.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  size_t left() const { return left_; }
  const uint8_t* here() const { return p_; }
  bool skip(size_t n) {
    if (n > left_) return false;
    p_ += n;
    left_ -= n;
    return true;
  }
  bool u32(uint32_t& v) {
    if (left_ < 4) return false;
    v = static_cast<uint32_t>(p_[0]) | static_cast<uint32_t>(p_[1]) << 8 |
        static_cast<uint32_t>(p_[2]) << 16 | static_cast<uint32_t>(p_[3]) << 24;
    return skip(4);
  }
  bool i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    uint32_t u;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  bool f64(double& v) {
    uint32_t lo, hi;
    if (!u32(lo) || !u32(hi)) return false;
    // The low word comes first in the file, so hi fills the top 32 bits, the same order
    // ByteWriter::f64 writes.
    const uint64_t bits = static_cast<uint64_t>(hi) << 32 | lo;
    std::memcpy(&v, &bits, 8);
    return true;
  }
  bool u8(uint8_t& v) {
    if (left_ < 1) return false;
    v = *p_;
    return skip(1);
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// Reads one float from p with no bounds of its own; callers point only inside the UV block, whose
// size run checked against the bytes left.
float f32_at(const uint8_t* p) {
  ByteReader r(p, 4);
  float v = 0;
  r.f32(v);
  return v;
}

struct Header {
  double version;
  int32_t frames, values, records;
};

// Frames and the value table into object; every frame must hold N0 records.
class BinaryDecoder {
 public:
  // With weighed given, the decoder only counts: it stops once it knows
  // the records the object would build and puts them there.
  BinaryDecoder(ByteReader& in, MeshObject& object, const Header& h, int64_t max_records,
                int64_t* weighed = nullptr)
      : in_(in), obj_(object), h_(h), max_records_(max_records), weighed_(weighed) {}

  KvdStatus run() {
    const int64_t F = h_.frames, V = h_.values, N0 = h_.records;
    // Checked before reserving, so the table's allocation is bounded by the file: V = 3 needs 12
    // bytes left.
    if (static_cast<uint64_t>(V) * 4 > in_.left()) return KvdStatus::malformed;
    obj_.values.step = obj_.values.minimum = 1;
    // V is clamped to at least 0 and fits int32, so the cast to int keeps its value.
    if (!obj_.values.reserve(static_cast<int>(V))) return KvdStatus::no_memory;
    for (int i = 0; i < V; ++i) in_.u32(obj_.values[i]);
    obj_.values.count = static_cast<int>(V);
    if (static_cast<uint64_t>(N0) * 8 > in_.left()) return KvdStatus::malformed;
    // The UV block holds 8 bytes per record (u then v) and is shared by every frame; only its
    // start is kept here.
    uv_ = in_.here();
    in_.skip(static_cast<size_t>(N0) * 8);
    const bool packed = h_.version != kKvdVersionMax;
    // Bytes each frame takes: unpacked, N0 = 6 gives 4 + 14 * 6 = 88; packed, 28 + 5 * 6 = 58.
    const int64_t frame_bytes = packed ? kPackedFrameHead + kPackedBytes * N0 : 4 + kRecordBytes * N0;
    if (F * frame_bytes > static_cast<int64_t>(in_.left())) return KvdStatus::malformed;
    // The total is known before any frame is built, so an oversized object is refused before its
    // memory is taken. frame0_triangles reads frame 0's bytes, which the check above puts inside
    // the data when F > 0.
    const int64_t records = F > 0 ? qvl_kvd_object_records(F, N0, frame0_triangles(packed)) : 0;
    // Weighing stops here with the value table already read into obj_, which frame0_triangles
    // needed.
    if (weighed_) {
      *weighed_ = records;
      return KvdStatus::ok;
    }
    if (records > max_records_) return KvdStatus::too_large;
    if (packed) obj_.frames.step = obj_.frames.minimum = 1;
    if (!obj_.frames.reserve(static_cast<int>(F))) return KvdStatus::no_memory;
    obj_.frames.count = static_cast<int>(F);
    if (packed) {
      // Packed frames are unpacked one at a time through this scratch; u_ and v_ hold the shared
      // UVs as floats, decoded once for all frames.
      packed_.reset(new (std::nothrow) PackedVertex[N0 > 0 ? N0 : 1]);
      u_.reset(new (std::nothrow) float[N0 > 0 ? N0 : 1]);
      v_.reset(new (std::nothrow) float[N0 > 0 ? N0 : 1]);
      if (!packed_ || !u_ || !v_) return KvdStatus::no_memory;
      for (int i = 0; i < N0; ++i) {
        u_[i] = f32_at(uv_ + 8 * i);
        v_[i] = f32_at(uv_ + 8 * i + 4);
      }
    }
    for (int f = 0; f < F; ++f) {
      GrowVector<MeshVertex>& list = obj_.frames[f].vertices;
      // Both lists start empty so each frame is built from its own records only.
      list.count = 0;
      obj_.frames[f].triangles.count = 0;
      const KvdStatus s = packed ? packed_frame(list) : frame(list);
      if (s != KvdStatus::ok) return s;
    }
    // Frames are blended record by record, and their triangle lists too:
    // the runs of every frame must give frame 0's number of triangles.
    for (int f = 1; f < F; ++f) {
      // Compared only after every frame is built, since the triangle runs depend on the decoded
      // value indices.
      if (qvl_mesh_count_triangles(obj_.frames[f].vertices) !=
          qvl_mesh_count_triangles(obj_.frames[0].vertices))
        return KvdStatus::malformed;
    }
    obj_.normals_ready = 1;
    return KvdStatus::ok;
  }

 private:
  // Frame 0's triangles from its value bytes, before any frame is built
  // (every frame must give as many). A value index past the table counts as
  // a corner; the decoding refuses it later.
  int64_t frame0_triangles(bool packed) const {
    // Skips frame 0's head to its first record; the value byte is the last of each record.
    const uint8_t* p = in_.here() + (packed ? kPackedFrameHead : 4);
    const int stride = packed ? kPackedBytes : kRecordBytes;
    const int value_at = stride - 1;
    TriangleCount count;
    for (int64_t i = 0; i < h_.records; ++i) {
      const uint8_t value = p[i * stride + value_at];
      count.add(value < obj_.values.count ? obj_.values[value] : 0);
    }
    return count.triangles;
  }

  // Both indices come from single bytes; the normal must fall inside the normal table and the
  // value inside the file's value table.
  bool valid_indices(uint8_t normal, uint8_t value) const {
    return normal < kVertexNormalCount && value < h_.values;
  }

  KvdStatus frame(GrowVector<MeshVertex>& list) {
    int32_t n = 0;  // a reader past the end leaves it as it was
    in_.i32(n);
    // The per-frame count must equal the header's N0; since the byte check in run covered F frames
    // of N0 records, every read below has its bytes.
    if (n != h_.records) return KvdStatus::malformed;
    if (!list.reserve(n)) return KvdStatus::no_memory;
    for (int i = 0; i < n; ++i) {
      MeshVertex& d = list[i];
      // Zeroes the fields this loop does not set.
      std::memset(&d, 0, sizeof d);
      uint8_t normal = 0, value = 0;
      in_.f32(d.x), in_.f32(d.y), in_.f32(d.z), in_.u8(normal), in_.u8(value);
      if (!valid_indices(normal, value)) return KvdStatus::malformed;
      // The normal is taken from the fixed table by index, so every record with the same index
      // gets the same normal.
      const float* t = vertex_normal_table[normal];
      d.nx = t[0], d.ny = t[1], d.nz = t[2];
      d.value_index = value;
      qvl_mesh_set_colour(d, obj_.values[value]);
      // Record i of every frame gets the same UV from the shared block.
      d.u = f32_at(uv_ + 8 * i);
      d.v = f32_at(uv_ + 8 * i + 4);
    }
    list.count = n;
    return KvdStatus::ok;
  }

  KvdStatus packed_frame(GrowVector<MeshVertex>& list) {
    int32_t n = 0;
    float offset[3] = {}, scale[3] = {};
    in_.i32(n);
    for (float& o : offset) in_.f32(o);
    for (float& s : scale) in_.f32(s);
    if (n != h_.records) return KvdStatus::malformed;
    for (int i = 0; i < n; ++i) {
      PackedVertex& p = packed_[i];
      in_.u8(p.x), in_.u8(p.y), in_.u8(p.z), in_.u8(p.normal_index), in_.u8(p.value_index);
      // The packed form carries no tangent data, so both indices are zeroed.
      p.tangent_index = p.bitangent_index = 0;
      if (!valid_indices(p.normal_index, p.value_index)) return KvdStatus::malformed;
    }
    // The packed records, the shared UVs and this frame's offset and scale go to the object, which
    // builds the frame's list; a false result is reported as running out of memory.
    if (!obj_.append_vertex(packed_.get(), n, u_.get(), v_.get(), offset, scale, list))
      return KvdStatus::no_memory;
    return KvdStatus::ok;
  }

  ByteReader& in_;
  MeshObject& obj_;
  const Header& h_;
  int64_t max_records_;
  int64_t* weighed_;
  const uint8_t* uv_ = nullptr;
  std::unique_ptr<PackedVertex[]> packed_;
  std::unique_ptr<float[]> u_, v_;
};

}  // namespace

// Records an object of this shape builds: for frames = 2, records = 6, triangles = 2, per_frame =
// 6 + 1 + 6 = 13 and the total is 2 * 13 + 6 = 32. An overflow returns INT64_MAX, which any limit
// refuses.
int64_t qvl_kvd_object_records(int64_t frames, int64_t records, int64_t triangles) {
  if (frames <= 0) return 0;
  // Each part is below 2^31 (counts of int32 lists), so the sum per frame
  // cannot overflow; the product is held against the largest int64 first.
  const int64_t per_frame = records + 1 + 3 * triangles;
  const int64_t draw_buffer = 3 * triangles;
  if (per_frame > (INT64_MAX - draw_buffer) / frames) return INT64_MAX;
  return frames * per_frame + draw_buffer;
}

int64_t qvl_kvd_records_for_file(size_t bytes) {
  // The byte count at which the linear budget reaches kKvdMaxRecords; comparing against it first
  // keeps the multiplication below from passing the cap.
  const int64_t room = (kKvdMaxRecords - kKvdBaseRecords) / kKvdRecordsPerByte;
  if (bytes >= static_cast<uint64_t>(room)) return kKvdMaxRecords;
  return kKvdBaseRecords + kKvdRecordsPerByte * static_cast<int64_t>(bytes);
}

// Uses frame 0's record and triangle counts, the same figures the decoder weighs.
int64_t qvl_kvd_object_records(const MeshObject& object) {
  if (object.frames.count <= 0) return 0;
  const GrowVector<MeshVertex>& frame0 = object.frames[0].vertices;
  return qvl_kvd_object_records(object.frames.count, frame0.count,
                                qvl_mesh_count_triangles(frame0));
}

namespace {

// The binary form's header, then the decoder (which only counts when
// weighed is given).
KvdStatus decode_binary(const uint8_t* data, size_t size, MeshObject& object, double& version,
                        int64_t max_records, int64_t* weighed) {
  ByteReader in(data, size);
  uint32_t magic = 0;
  Header h{};
  // A short file fails the reads and counts as malformed, as does a wrong magic number.
  if (!in.u32(magic) || magic != kKvdMagic || !in.f64(h.version)) return KvdStatus::malformed;
  // The version is handed back before the range check, so a caller can name a version it refuses;
  // the negated test also refuses NaN.
  version = h.version;
  if (!(h.version >= kKvdVersionMin && h.version <= kKvdVersionMax)) return KvdStatus::bad_version;
  if (!in.i32(h.frames) || !in.i32(h.values) || !in.i32(h.records)) return KvdStatus::malformed;
  // Negative counts are read as none rather than refused.
  if (h.frames < 0) h.frames = 0;
  if (h.values < 0) h.values = 0;
  if (h.records < 0) h.records = 0;
  return BinaryDecoder(in, object, h, max_records, weighed).run();
}

// Only the first four bytes decide the form; anything else goes to the text reader.
bool is_binary(const uint8_t* data, size_t size) {
  return size >= 4 && data[0] == 0x17 && data[1] == 0xB3 && data[2] == 0xC6 && data[3] == 0x00;
}

}  // namespace

KvdStatus qvl_kvd_decode_binary(const uint8_t* data, size_t size, MeshObject& object,
                                double& version, int64_t max_records) {
  return decode_binary(data, size, object, version, max_records, nullptr);
}

KvdStatus qvl_kvd_weigh(const uint8_t* data, size_t size, int64_t& records) {
  // Records is zeroed first and again on any failure, so a caller never sees a partial count.
  records = 0;
  KvdStatus s;
  if (is_binary(data, size)) {
    MeshObject values;  // the decoder reads the value table to count triangles
    double version = 0;
    s = decode_binary(data, size, values, version, kKvdMaxRecords, &records);
  } else {
    KvdTextReader reader;
    s = qvl_kvd_read_text(reader, data, size);
    if (s == KvdStatus::ok) s = qvl_kvd_text_weigh(reader, records);
  }
  if (s != KvdStatus::ok) records = 0;
  return s;
}

KvdStatus qvl_kvd_parse(const uint8_t* data, size_t size, MeshObject& object, double& version,
                        int64_t max_records) {
  // Cleared before and after a failure, so object never keeps parts of an earlier parse or a
  // half-read file.
  object.clear();
  KvdStatus s;
  if (is_binary(data, size)) {
    s = qvl_kvd_decode_binary(data, size, object, version, max_records);
  } else {
    KvdTextReader reader;
    s = qvl_kvd_read_text(reader, data, size);
    if (s == KvdStatus::ok) s = qvl_kvd_text_to_object(reader, object, max_records);
  }
  if (s != KvdStatus::ok) object.clear();
  return s;
}

// --- Writing --------------------------------------------------------------

KvdBytes::~KvdBytes() { std::free(data); }

// Returns fixed strings; a value outside the enumerators gives "unknown".
const char* qvl_kvd_encode_text(KvdEncodeStatus status) {
  switch (status) {
    case KvdEncodeStatus::ok: return "ok";
    case KvdEncodeStatus::no_frames: return "the object has no frames";
    case KvdEncodeStatus::too_many_colours: return "more than 256 colours";
    case KvdEncodeStatus::uneven_frames: return "frames differ in length";
    case KvdEncodeStatus::bad_value_index: return "a value index past the value table";
    case KvdEncodeStatus::no_memory: return "out of memory";
  }
  return "unknown";
}

namespace {

// Writes with no bounds; qvl_kvd_encode sizes the buffer to the exact byte count before writing.
// Byte order matches ByteReader.
class ByteWriter {
 public:
  explicit ByteWriter(uint8_t* p) : p_(p) {}
  void u32(uint32_t v) {
    p_[0] = static_cast<uint8_t>(v), p_[1] = static_cast<uint8_t>(v >> 8);
    p_[2] = static_cast<uint8_t>(v >> 16), p_[3] = static_cast<uint8_t>(v >> 24);
    p_ += 4;
  }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
  }
  void f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    u32(static_cast<uint32_t>(u));
    u32(static_cast<uint32_t>(u >> 32));
  }
  void u8(uint8_t v) { *p_++ = v; }

 private:
  uint8_t* p_;
};

KvdEncodeStatus check_encodable(const MeshObject& object) {
  if (object.frames.count <= 0) return KvdEncodeStatus::no_frames;
  // A record's value index is written as one byte, so at most 256 values can be named.
  if (object.values.count > 256) return KvdEncodeStatus::too_many_colours;
  const int n0 = object.frames[0].vertices.count;
  for (int f = 0; f < object.frames.count; ++f) {
    const GrowVector<MeshVertex>& list = object.frames[f].vertices;
    // The file stores one record count for all frames, so every frame must match frame 0.
    if (list.count != n0) return KvdEncodeStatus::uneven_frames;
    for (int i = 0; i < list.count; ++i) {
      if (list[i].value_index >= object.values.count) return KvdEncodeStatus::bad_value_index;
    }
  }
  return KvdEncodeStatus::ok;
}

}  // namespace

KvdEncodeStatus qvl_kvd_encode(const MeshObject& object, KvdBytes& out) {
  // Any earlier buffer is freed first, so on every failure out is left empty with size 0.
  std::free(out.data);
  out.data = nullptr;
  out.size = 0;
  const KvdEncodeStatus status = check_encodable(object);
  if (status != KvdEncodeStatus::ok) return status;
  const int F = object.frames.count, V = object.values.count;
  const GrowVector<MeshVertex>& frame0 = object.frames[0].vertices;
  const int N0 = frame0.count;
  // 4 bytes of magic, 8 of version and 12 of counts make 24. For F = 2, V = 3, N0 = 6: 24 + 12 +
  // 48 + 2 * (4 + 84) = 260.
  const uint64_t size = 24 + 4ull * V + 8ull * N0 + static_cast<uint64_t>(F) * (4 + 14ull * N0);
  out.data = static_cast<uint8_t*>(std::malloc(size));
  if (!out.data) return KvdEncodeStatus::no_memory;
  out.size = size;
  ByteWriter w(out.data);
  w.u32(kKvdMagic);
  // Always written as the highest version, which the decoder reads as the unpacked 14-byte form.
  w.f64(kKvdVersionMax);
  w.u32(static_cast<uint32_t>(F));
  w.u32(static_cast<uint32_t>(V));
  w.u32(static_cast<uint32_t>(N0));
  for (int i = 0; i < V; ++i) w.u32(object.values[i]);
  // UVs are taken from frame 0 alone, since the file keeps one UV per record for all frames.
  for (int i = 0; i < N0; ++i) {
    w.f32(frame0[i].u);
    w.f32(frame0[i].v);
  }
  // Shared vertices repeat their normal; the search runs once per run of one.
  float last[3] = {0, 0, 0};
  // Starts from the zero normal, so records whose normal is all zeros reuse this index without a
  // search.
  int last_index = qvl_kvd_normal_index(0, 0, 0);
  for (int f = 0; f < F; ++f) {
    const GrowVector<MeshVertex>& list = object.frames[f].vertices;
    w.u32(static_cast<uint32_t>(list.count));
    for (int i = 0; i < list.count; ++i) {
      const MeshVertex& r = list[i];
      // The comparison is bitwise, so -0.0 and 0.0 count as different normals; that only costs an
      // extra search.
      if (std::memcmp(&r.nx, last, sizeof last) != 0) {
        std::memcpy(last, &r.nx, sizeof last);
        last_index = qvl_kvd_normal_index(r.nx, r.ny, r.nz);
      }
      w.f32(r.x);
      w.f32(r.y);
      w.f32(r.z);
      w.u8(static_cast<uint8_t>(last_index));
      w.u8(r.value_index);
    }
  }
  return KvdEncodeStatus::ok;
}
