/*
 * Joins the corpus directory set at build time with a relative name.
 */
#include "CorpusFiles.h"

std::string CorpusFile(const std::string& relative) { return std::string(MERO_TEST_CORPUS_DIR) + "/" + relative; }
