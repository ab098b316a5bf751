# Sourced by test.sh and e2e.sh: how the AddressSanitizer + UBSan build runs.
#
# intercept_tls_get_addr=0: GCC 12's LeakSanitizer follows each thread's
# dynamic TLS through its own record of __tls_get_addr calls. With the software
# GL driver loaded that record sometimes holds a nonsense block for the main
# thread at exit (seen: "DTLS 13 at 0xef0-0x1800001ff2"); scanning it crashes
# the tracer ("Tracer caught signal 11") and fails a test that leaked nothing.
# Without the record, dynamic TLS is no root: that can only add a report,
# never hide one.
_sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$_sanitizer_root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
