// Anchor of the host library, so that it links before the host has sources of its own.
namespace zenmor_host_anchor {
int anchor() { return 0; }
}  // namespace zenmor_host_anchor
