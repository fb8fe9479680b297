# The manual page of this build renders without a warning in the C locale, as
# man does in a non-UTF-8 locale (groff's ascii device, every warning on), and
# through man itself where man-db is installed. Without groff it is skipped.
add_test(NAME ManPage.RendersWithoutWarningInTheCLocale
  COMMAND sh -c "command -v groff >/dev/null || exit 77
page=$0
warnings=$(LC_ALL=C groff -man -Tascii -ww \"$page\" 2>&1 >/dev/null)
if command -v man >/dev/null; then
  warnings=\"$warnings$(LC_ALL=C MANWIDTH=80 man --warnings -l \"$page\" 2>&1 >/dev/null)\"
fi
[ -z \"$warnings\" ] || { printf '%s\\n' \"$warnings\"; exit 1; }"
  ${PROJECT_BINARY_DIR}/rangsum.1)
set_tests_properties(ManPage.RendersWithoutWarningInTheCLocale PROPERTIES SKIP_RETURN_CODE 77)
