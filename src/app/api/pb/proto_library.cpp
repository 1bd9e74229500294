// Anchor of the generated protocol library, so that it links even before any schema is compiled.
namespace zenmor_proto_anchor {
int anchor() { return 0; }
}  // namespace zenmor_proto_anchor
