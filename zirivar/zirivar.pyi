"""Document extraction for PDF, DOCX, XLSX and HTML."""

from typing import final

__version__: str

class KivoError(Exception): ...

@final
class Document: ...

@final
class Page: ...

@final
class Processability: ...
