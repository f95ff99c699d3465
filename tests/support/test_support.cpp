// Shared test helpers live beside this file; this unit keeps the support
// library non-empty when no helper needs a source file of its own.
