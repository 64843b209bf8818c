/* The executable of the test bundles: one function to find by name. */
__attribute__((visibility("default"))) int CFLiteTestBundleAnswer(void)
{
    return 42;
}
