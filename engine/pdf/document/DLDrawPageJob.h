// The page-drawing job of the PDF kit's documents: a render request becomes
// a job record that the synchronous mediator of the render back end runs,
// with the document, its pages and their graphics lists seen through the
// job's interfaces, drawing into a new PDF-side output system.
#pragma once

struct DPKRenderRequest;
class CDLDoc;

// Draws the request's page into its device: makes a kind-1 output system
// with the request's gamma, loads the page's content when needed, marks the
// page in use in the document's page cache and draws its graphics list
// while holding the document's page manager. The caller holds the render
// lock. Nothing is drawn when no output system can be made, for a page that
// cannot be had, or on a device the output system refuses.
void DLRunDrawPageJob(CDLDoc* document, const DPKRenderRequest& request, void* target);
