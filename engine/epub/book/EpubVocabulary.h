// The EPUB kit's XML vocabulary: the element, attribute and value words that
// its readers compare with what they read, as constant NUL-terminated 32-bit
// strings that exist before any kit function runs and never change.
//
// A reader compares a name with a word either exactly or with only the ASCII
// letters A to Z folded (VocabularyLess, NamesEqual with IgnoreCase); which
// one is each reader's rule. The XHTML and SVG words join this list with the
// chapter parser.
#pragma once

// ---- container.xml ----------------------------------------------------------
inline constexpr wchar_t kEKVocContainer[] = L"container";
inline constexpr wchar_t kEKVocRootfiles[] = L"rootfiles";
inline constexpr wchar_t kEKVocRootfile[] = L"rootfile";
inline constexpr wchar_t kEKVocFullPath[] = L"full-path";
inline constexpr wchar_t kEKVocMediaType[] = L"media-type";

// ---- OPF package document ---------------------------------------------------
inline constexpr wchar_t kEKVocPackage[] = L"package";
inline constexpr wchar_t kEKVocMetadata[] = L"metadata";
inline constexpr wchar_t kEKVocDcMetadata[] = L"dc-metadata";
inline constexpr wchar_t kEKVocManifest[] = L"manifest";
inline constexpr wchar_t kEKVocSpine[] = L"spine";
inline constexpr wchar_t kEKVocGuide[] = L"guide";
inline constexpr wchar_t kEKVocTour[] = L"tour";
inline constexpr wchar_t kEKVocItem[] = L"item";
inline constexpr wchar_t kEKVocItemref[] = L"itemref";
inline constexpr wchar_t kEKVocReference[] = L"reference";
inline constexpr wchar_t kEKVocSite[] = L"site";
inline constexpr wchar_t kEKVocHref[] = L"href";
inline constexpr wchar_t kEKVocId[] = L"id";
inline constexpr wchar_t kEKVocToc[] = L"toc";
inline constexpr wchar_t kEKVocIdref[] = L"idref";
inline constexpr wchar_t kEKVocTitle[] = L"title";
inline constexpr wchar_t kEKVocType[] = L"type";
inline constexpr wchar_t kEKVocMeta[] = L"meta";
inline constexpr wchar_t kEKVocName[] = L"name";
inline constexpr wchar_t kEKVocContent[] = L"content";
inline constexpr wchar_t kEKVocRole[] = L"role";
inline constexpr wchar_t kEKVocRoleAuthor[] = L"aut";
inline constexpr wchar_t kEKVocRoleAuthorSuffix[] = L":aut";
inline constexpr wchar_t kEKVocXmlnsPrefix[] = L"xmlns:";

// Dublin Core element names of the metadata.
inline constexpr wchar_t kEKVocDcTitle[] = L"title";
inline constexpr wchar_t kEKVocDcLanguage[] = L"language";
inline constexpr wchar_t kEKVocDcSubject[] = L"subject";
inline constexpr wchar_t kEKVocDcCreator[] = L"creator";
inline constexpr wchar_t kEKVocDcPublisher[] = L"publisher";
inline constexpr wchar_t kEKVocDcIdentifier[] = L"identifier";
inline constexpr wchar_t kEKVocDcDescription[] = L"description";
inline constexpr wchar_t kEKVocDcCoverage[] = L"coverage";
inline constexpr wchar_t kEKVocDcSource[] = L"source";
inline constexpr wchar_t kEKVocDcDate[] = L"date";
inline constexpr wchar_t kEKVocDcRights[] = L"rights";
inline constexpr wchar_t kEKVocDcContributor[] = L"contributor";
inline constexpr wchar_t kEKVocDcType[] = L"type";
inline constexpr wchar_t kEKVocDcFormat[] = L"format";
inline constexpr wchar_t kEKVocDcRelation[] = L"relation";
inline constexpr wchar_t kEKVocDcBuilder[] = L"builder";
inline constexpr wchar_t kEKVocDcBuilderVersion[] = L"builder_version";

// Media types of manifest items.
inline constexpr wchar_t kEKVocMediaCss[] = L"text/css";
inline constexpr wchar_t kEKVocMediaXhtml[] = L"application/xhtml+xml";
inline constexpr wchar_t kEKVocMediaImagePrefix[] = L"image/";

// Manifest ids that name a cover, and the cover words of the guide.
inline constexpr wchar_t kEKVocCoverIdStart[] = L"co";
inline constexpr wchar_t kEKVocCoverIdStartUpper[] = L"CO";
inline constexpr wchar_t kEKVocCoverPage[] = L"coverpage";
inline constexpr wchar_t kEKVocCoverPageDashed[] = L"cover-page";
inline constexpr wchar_t kEKVocCoverImage[] = L"coverimage";
inline constexpr wchar_t kEKVocCoverImageDashed[] = L"cover-image";
inline constexpr wchar_t kEKVocCover[] = L"cover";
inline constexpr wchar_t kEKVocGuideText[] = L"text";
inline constexpr wchar_t kEKVocGuideCover[] = L"cover";
inline constexpr wchar_t kEKVocGuideCoverImage[] = L"other.ms-coverimage-standard";

// ---- NCX ----------------------------------------------------------------------
inline constexpr wchar_t kEKVocNcx[] = L"ncx";
inline constexpr wchar_t kEKVocNavMap[] = L"navMap";
inline constexpr wchar_t kEKVocNavPoint[] = L"navPoint";
inline constexpr wchar_t kEKVocNavLabel[] = L"navLabel";
inline constexpr wchar_t kEKVocNavContent[] = L"content";
inline constexpr wchar_t kEKVocText[] = L"text";
inline constexpr wchar_t kEKVocSrc[] = L"src";
inline constexpr wchar_t kEKVocPlayOrder[] = L"playOrder";

// ---- Namespaces -----------------------------------------------------------------
inline constexpr wchar_t kEKVocNamespaceOPF[] = L"http://www.idpf.org/2007/opf";
inline constexpr wchar_t kEKVocNamespaceDC[] = L"http://purl.org/dc/elements/1.1/";
inline constexpr wchar_t kEKVocNamespaceNCX[] = L"http://www.daisy.org/z3986/2005/ncx/";
inline constexpr wchar_t kEKVocNamespaceHttp[] = L"http://";

// ---- Encoding names -------------------------------------------------------------
inline constexpr wchar_t kEKVocUtf8[] = L"utf-8";
inline constexpr wchar_t kEKVocUtf16[] = L"utf-16";
inline constexpr wchar_t kEKVocGb2312[] = L"gb2312";
inline constexpr wchar_t kEKVocGb2312Dashed[] = L"gb-2312";
inline constexpr wchar_t kEKVocGb18030[] = L"gb18030";
inline constexpr wchar_t kEKVocGb18030Dashed[] = L"gb-18030";
inline constexpr wchar_t kEKVocGbk[] = L"gbk";
inline constexpr wchar_t kEKVocBig5[] = L"big5";
inline constexpr wchar_t kEKVocShiftJisDashed[] = L"shift-jis";
inline constexpr wchar_t kEKVocShiftJis[] = L"shift_jis";
inline constexpr wchar_t kEKVocJohab[] = L"johab";
